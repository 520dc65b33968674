#pragma once
// A scanner for the plain XML that fills a sheet's rows and a workbook's
// shared texts, several times faster than expat, driving the same
// XmlHandler with the same calls.
//
// It knows start, end and empty-element tags with ASCII names, attributes in
// either quote, character data, the five predefined entities and character
// references. Anything else gives up the whole fragment (returns false):
// markup other than tags ("<!", "<?"), a tab or line end inside an
// attribute value, other entity references, non-ASCII
// names, invalid UTF-8 or characters XML forbids, "]]>" in text, duplicate
// attributes, tags that do not match, and all that is not well-formed.
// The caller then parses the fragment with expat, which also words the
// error, so what the scanner accepts it reads exactly as expat does. An
// element with more than MAX_ELEMENT_ATTRIBUTES is refused outright
// (kestrune::Error), as expat's reader refuses it too.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "readers/xml/xml_stream.hpp"

namespace kestrune {

// Parses `content` as the content of an element named `root`, calling
// `handler` as ExpatParser would for "<root>content</root>". False as soon
// as the content holds anything the scanner does not know; the handler has
// then seen part of it and must be dropped. A handler's exception passes.
bool scan_plain_xml(std::string_view content, std::string_view root, XmlHandler& handler);

// The same for a handler of a type known here (a final class), whose calls
// are then made directly: a sheet's cells cost several calls each, and a
// handler reads its fragment this way by overriding XmlHandler::scan_plain.
template <typename Handler>
bool scan_plain_xml_with(std::string_view content, std::string_view root, Handler& handler);

namespace plain_xml {

// ASCII name characters: 1 may start a name, 2 only continue one.
inline constexpr std::array<unsigned char, 256> NAME_CHARS = [] {
    std::array<unsigned char, 256> kinds{};
    for (int c = 'a'; c <= 'z'; ++c) kinds[c] = kinds[c - 'a' + 'A'] = 1;
    kinds['_'] = kinds[':'] = 1;
    for (int c = '0'; c <= '9'; ++c) kinds[c] = 2;
    kinds['-'] = kinds['.'] = 2;
    return kinds;
}();

inline unsigned char byte(char c) { return static_cast<unsigned char>(c); }

// Names are short: a loop beats a call to memcmp.
inline bool same(const char* a, const char* b, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// What the scanner does between its calls to the handler.
class ScannerBase {
  protected:
    explicit ScannerBase(std::string_view content)
        : p_(content.data()), end_(content.data() + content.size()) {}

    // Moves past a name at p_, if one starts there; `colon_` is left at its
    // last ':' (or null), so its local part costs no second look.
    bool skip_name() {
        if (p_ == end_ || NAME_CHARS[byte(*p_)] != 1) return false;
        colon_ = nullptr;
        do {
            if (*p_ == ':') colon_ = p_;
        } while (++p_ < end_ && NAME_CHARS[byte(*p_)]);
        return true;
    }

    void skip_spaces() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    // Character data up to the next '<', decoded onto text_ when it holds
    // references or carriage returns (`decoded`), else left where it stands.
    bool text(bool& decoded);
    // The attributes of the tag at p_ (after its name) up to its '>' or
    // "/>", into attributes_; `empty` tells which.
    bool attributes(bool& empty);

    // An element open as written, and the local name its handler was
    // given. Of whole words, so that reading the one just written back
    // never waits on the processor's store queue.
    struct Open {
        Open(const char* name, const char* local, std::size_t size)
            : name(name), local(local), size(size) {}
        const char* name;
        const char* local;
        std::size_t size;
    };

    const char* p_;
    const char* end_;
    const char* colon_ = nullptr;  // the last ':' of the name skip_name() passed
    std::vector<Open> open_;
    std::string text_;
    std::vector<const char*> attributes_;  // as expat gives them: name, value, ..., null

  private:
    bool multibyte_char(std::string* out);
    bool reference(std::string& out);
    bool attribute(const char* name, std::size_t size);
    bool decoded_value(const char* name, std::size_t size, const char* value, char quote);
    bool first_of_its_name(const char* attribute, std::size_t size);

    // Up to this many attributes a tag's names are compared one by one; past
    // it they go into a hash set, so no tag costs more than its length.
    static constexpr std::size_t FEW_ATTRIBUTES = 8;

    // The tag's attributes: name, NUL, value, NUL, ...
    std::string attribute_text_;
    std::vector<std::uint32_t> attribute_starts_;  // of each name and value
    // The first FEW_ATTRIBUTES names where the content holds them, and past
    // those all of them in a set.
    std::array<const char*, FEW_ATTRIBUTES> few_names_{};
    std::array<std::size_t, FEW_ATTRIBUTES> few_sizes_{};
    std::unordered_set<std::string_view> many_names_;
};

template <typename Handler>
class Scanner : ScannerBase {
  public:
    Scanner(std::string_view content, Handler& handler) : ScannerBase(content), handler_(handler) {}

    bool run(std::string_view root) {
        const char* no_attributes[] = {nullptr};
        handler_.on_start(root, no_attributes);
        while (p_ < end_) {
            if (!(*p_ == '<' ? tag() : characters())) return false;
        }
        if (!open_.empty()) return false;
        handler_.on_end(root);
        return true;
    }

  private:
    bool characters() {
        const char* start = p_;
        bool decoded = false;
        if (!text(decoded)) return false;
        if (!handler_.wants_text()) return true;
        if (decoded)
            handler_.on_text(text_);
        else
            handler_.on_text({start, static_cast<std::size_t>(p_ - start)});
        return true;
    }

    // At "</": the name must be the open element's, as written.
    bool end_tag() {
        ++p_;  // '/'
        if (open_.empty()) return false;
        const Open top = open_.back();
        if (static_cast<std::size_t>(end_ - p_) <= top.size || !same(p_, top.name, top.size) ||
            NAME_CHARS[byte(p_[top.size])])
            return false;
        p_ += top.size;
        skip_spaces();
        if (p_ == end_ || *p_ != '>') return false;
        ++p_;
        open_.pop_back();
        handler_.on_end({top.local, static_cast<std::size_t>(top.name + top.size - top.local)});
        return true;
    }

    bool tag() {
        ++p_;  // '<'
        if (p_ < end_ && *p_ == '/') return end_tag();
        const char* tag = p_;
        if (!skip_name()) return false;  // "<!", "<?", or no name at all
        const auto size = static_cast<std::size_t>(p_ - tag);
        const char* local = colon_ ? colon_ + 1 : tag;
        bool empty = false;
        if (!attributes(empty)) return false;
        const std::string_view local_name(local, static_cast<std::size_t>(tag + size - local));
        handler_.on_start(local_name, attributes_.data());
        if (empty)
            handler_.on_end(local_name);
        else
            open_.emplace_back(tag, local, size);
        return true;
    }

    Handler& handler_;
};

}  // namespace plain_xml

template <typename Handler>
bool scan_plain_xml_with(std::string_view content, std::string_view root, Handler& handler) {
    return plain_xml::Scanner<Handler>(content, handler).run(root);
}

}  // namespace kestrune
