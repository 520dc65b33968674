#pragma once
// What a parse tells its handler, written down as text, so that the fast
// scanner and expat can be compared call for call.
#include <string>
#include <string_view>

#include "error.hpp"
#include "readers/xml/expat_parser.hpp"
#include "readers/xml/fast_scanner.hpp"

namespace kestrune::testing {

class EventLog : public XmlHandler {
  public:
    EventLog() { wants_text_ = true; }
    void on_start(std::string_view name, XmlAttributes attrs) override {
        log += "<" + std::string(name);
        for (; *attrs; attrs += 2) log += " [" + std::string(attrs[0]) + "]=[" + attrs[1] + "]";
        log += ">";
    }
    void on_end(std::string_view name) override { log += "</" + std::string(name) + ">"; }
    // Pieces of one run of text join up: expat cuts them where it likes.
    void on_text(std::string_view text) override { log += text; }
    std::string log;
};

struct BothParses {
    bool fast_accepted = false;
    bool expat_accepted = false;
    // Each refusal in our words (an element with too many attributes), or empty.
    std::string fast_refusal;
    std::string expat_refusal;
    std::string fast_log;
    std::string expat_log;
};

// `content` read as a fragment is: by the scanner, and by expat inside <f>.
inline BothParses parse_both_ways(std::string_view content) {
    BothParses out;
    EventLog fast;
    try {
        out.fast_accepted = scan_plain_xml(content, "f", fast);
    } catch (const Error& e) {
        out.fast_refusal = e.what();
    }
    out.fast_log = std::move(fast.log);
    EventLog full;
    ExpatParser parser(full, "UTF-8");
    try {
        out.expat_accepted =
            parser.feed("<f>", false) && parser.feed(content, false) && parser.feed("</f>", true);
    } catch (const Error& e) {
        out.expat_refusal = e.what();
    }
    out.expat_log = std::move(full.log);
    return out;
}

}  // namespace kestrune::testing
