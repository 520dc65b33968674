/*
 * Pushes XML bytes through an expat-based parser into an XmlHandler, and looks up values in
 * expat's attribute list. Both entry points give parse_whole a producer of byte pieces, one
 * reading a zip entry and the other a file. Each piece goes through the attribute counter and then
 * the parser. A handler that throws StopParsing ends the pass early, and the caller sees a normal
 * return.
 */
#include "readers/xml/xml_stream.hpp"

#include <charconv>
#include <cstring>

#include "error.hpp"
#include "readers/io/source_file.hpp"
#include "readers/refusals.hpp"
#include "readers/xml/attribute_limit.hpp"
#include "readers/xml/expat_parser.hpp"
#include "readers/xml/fast_scanner.hpp"
#include "work_progress.hpp"

namespace kestrune {

const char* plain_attribute(XmlAttributes attrs, const char* local) {
    for (; *attrs; attrs += 2)
        if (std::strcmp(attrs[0], local) == 0) return attrs[1];
    return nullptr;
}

const char* prefixed_attribute(XmlAttributes attrs, const char* local) {
    for (; *attrs; attrs += 2) {
        const char* colon = std::strchr(attrs[0], ':');
        // Namespace declarations are passed over: for local "id", r:id matches but xmlns:id does
        // not.
        if (colon && std::strcmp(colon + 1, local) == 0 && std::strncmp(attrs[0], "xmlns:", 6) != 0)
            return attrs[1];
    }
    return nullptr;
}

std::uint64_t count_attribute(XmlAttributes attrs, const char* local, std::uint64_t fallback) {
    const char* value = prefixed_attribute(attrs, local);
    if (!value) return fallback;
    const char* end = value + std::strlen(value);
    std::uint64_t n = 0;
    auto [ptr, ec] = std::from_chars(value, end, n);
    // The number must fill the whole value: "12" gives 12, while "", "-1", "12x" and a number past
    // 64 bits give the fallback.
    return ec == std::errc() && ptr == end ? n : fallback;
}

bool XmlHandler::scan_plain(std::string_view content, std::string_view root) {
    return scan_plain_xml(content, root, *this);
}

namespace {

using ChunkSink = std::function<void(const char*, std::size_t)>;

// One pass over what `produce` hands to its sink; `subject` names the input
// in the message for damaged XML ("its part xl/workbook.xml", "the file").
void parse_whole(XmlHandler& handler, const std::string& subject,
                 const std::function<void(const ChunkSink&)>& produce) {
    ExpatParser parser(handler, nullptr);
    AttributeCounter attributes(AttributeCounter::Markup::xml);
    auto feed = [&](std::string_view data, bool last) {
        attributes.feed(data);
        if (!parser.feed(data, last)) {
            throw Error(damaged_workbook_message(subject + " is not well-formed XML (" +
                                                 parser.error_text() + ")."));
        }
    };
    try {
        produce([&](const char* data, std::size_t size) { feed({data, size}, false); });
        // The empty last piece tells the parser that the input has ended, so a document cut off
        // midway is reported as damaged. StopParsing skips this step, leaving the unread rest
        // unchecked.
        feed({}, true);
    } catch (const StopParsing&) {
    }
}

}  // namespace

void parse_xml_entry(ZipArchive& archive, const std::string& name, XmlHandler& handler) {
    parse_whole(handler, "its part " + name,
                [&](const ChunkSink& sink) { archive.stream_entry(name, sink); });
}

void parse_xml_file(const std::string& path, XmlHandler& handler, const WorkProgress* progress) {
    parse_whole(handler, "the file", [&](const ChunkSink& sink) {
        stream_file_bytes(path, [&](const char* data, std::size_t size) {
            // Checked before the piece is parsed; Cancelled passes through parse_whole, which
            // catches only StopParsing.
            if (progress) progress->check();
            sink(data, size);
        });
    });
}

}  // namespace kestrune
