#include "readers/xml/fast_scanner.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "error.hpp"
#include "readers/xml/attribute_limit.hpp"
#include "text/ascii.hpp"
#include "text/utf8.hpp"

namespace kestrune {
namespace {

// Bytes of character data that need a second look: markup, references,
// "]]>", control characters and the start of a multi-byte character.
constexpr std::array<bool, 256> TEXT_STOPS = [] {
    std::array<bool, 256> stops{};
    for (int c = 0; c < 0x20; ++c) stops[c] = c != '\t' && c != '\n';
    for (int c = 0x80; c < 0x100; ++c) stops[c] = true;
    stops['<'] = stops['&'] = stops[']'] = true;
    return stops;
}();

// The same for an attribute value, where a literal tab or line break would
// be turned into a space by expat: those give up instead (a carriage
// return too).
constexpr std::array<bool, 256> VALUE_STOPS = [] {
    std::array<bool, 256> stops{};
    for (int c = 0; c < 0x20; ++c) stops[c] = true;
    for (int c = 0x80; c < 0x100; ++c) stops[c] = true;
    stops['<'] = stops['&'] = stops['"'] = stops['\''] = true;
    return stops;
}();

// ASCII name characters: 1 may start a name, 2 only continue one.
constexpr std::array<unsigned char, 256> NAME_CHARS = [] {
    std::array<unsigned char, 256> kinds{};
    for (int c = 'a'; c <= 'z'; ++c) kinds[c] = kinds[c - 'a' + 'A'] = 1;
    kinds['_'] = kinds[':'] = 1;
    for (int c = '0'; c <= '9'; ++c) kinds[c] = 2;
    kinds['-'] = kinds['.'] = 2;
    return kinds;
}();

// Up to this many attributes a tag's names are compared one by one; past it
// they go into a hash set, so no tag costs more than its length.
constexpr std::size_t FEW_ATTRIBUTES = 8;

// Names are short: a loop beats a call to memcmp.
bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_xml_char(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

class Scanner {
  public:
    Scanner(std::string_view content, XmlHandler& handler)
        : p_(content.data()), end_(content.data() + content.size()), handler_(handler) {}

    bool run(std::string_view root) {
        const char* no_attributes[] = {nullptr};
        handler_.on_start(root, no_attributes);
        while (p_ < end_) {
            if (!(*p_ == '<' ? tag() : text())) return false;
        }
        if (!open_.empty()) return false;
        handler_.on_end(root);
        return true;
    }

  private:
    std::string_view name() {
        const char* start = p_;
        if (p_ < end_ && NAME_CHARS[static_cast<unsigned char>(*p_)] == 1)
            while (++p_ < end_ && NAME_CHARS[static_cast<unsigned char>(*p_)]) {
            }
        return {start, static_cast<std::size_t>(p_ - start)};
    }

    void skip_spaces() {
        while (p_ < end_ && is_space(*p_)) ++p_;
    }

    // One character of valid UTF-8 that XML allows, appended to `out`
    // when it is given.
    bool multibyte_char(std::string* out) {
        const text::Decoded d = text::decode_utf8({p_, static_cast<std::size_t>(end_ - p_)});
        if (!d.valid || !is_xml_char(d.code_point)) return false;
        if (out) out->append(p_, d.length);
        p_ += d.length;
        return true;
    }

    // The reference at '&', decoded onto `out`.
    bool reference(std::string& out) {
        constexpr std::size_t LONGEST = 12;  // "&#x0010FFFF;"
        const char* semi = static_cast<const char*>(
            std::memchr(p_, ';', std::min(LONGEST, static_cast<std::size_t>(end_ - p_))));
        if (!semi) return false;
        const std::string_view ref(p_ + 1, static_cast<std::size_t>(semi - p_ - 1));
        p_ = semi + 1;
        if (ref == "amp") return out += '&', true;
        if (ref == "lt") return out += '<', true;
        if (ref == "gt") return out += '>', true;
        if (ref == "quot") return out += '"', true;
        if (ref == "apos") return out += '\'', true;
        if (ref.size() < 2 || ref[0] != '#') return false;
        const bool hex = ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        char32_t cp = 0;
        for (char c : digits) {
            if (hex ? !text::is_hex_digit(c) : !(c >= '0' && c <= '9')) return false;
            const unsigned digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            cp = cp * (hex ? 16 : 10) + digit;
            if (cp > 0x10FFFF) return false;
        }
        if (!is_xml_char(cp)) return false;
        text::append_utf8(out, cp);
        return true;
    }

    bool text() {
        const char* start = p_;
        const char* run = p_;
        bool decoded = false;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (!TEXT_STOPS[c]) {
                ++p_;
            } else if (c == '<') {
                break;
            } else if (c == '&') {
                if (!decoded) text_.clear(), decoded = true;
                text_.append(run, p_);
                if (!reference(text_)) return false;
                run = p_;
            } else if (c == ']') {
                if (end_ - p_ >= 3 && p_[1] == ']' && p_[2] == '>') return false;
                ++p_;
            } else if (c >= 0x80) {
                if (!multibyte_char(nullptr)) return false;
            } else if (c == '\r') {
                // A line end of the file is a line feed, as expat gives it.
                if (!decoded) text_.clear(), decoded = true;
                text_.append(run, p_);
                text_ += '\n';
                p_ += end_ - p_ >= 2 && p_[1] == '\n' ? 2 : 1;
                run = p_;
            } else {
                return false;  // a control character
            }
        }
        if (!handler_.wants_text()) return true;
        if (!decoded) {
            handler_.on_text({start, static_cast<std::size_t>(p_ - start)});
        } else {
            text_.append(run, p_);
            handler_.on_text(text_);
        }
        return true;
    }

    // The quoted value at the quote, decoded onto attribute_text_.
    bool attribute_value() {
        if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) return false;
        const char quote = *p_++;
        for (;;) {
            const char* run = p_;
            while (p_ < end_ && !VALUE_STOPS[static_cast<unsigned char>(*p_)]) ++p_;
            attribute_text_.append(run, p_);
            if (p_ == end_) return false;
            const char c = *p_;
            if (c == quote) {
                ++p_;
                attribute_text_ += '\0';
                return true;
            }
            if (c == '"' || c == '\'') {
                attribute_text_ += *p_++;
            } else if (c == '&') {
                if (!reference(attribute_text_)) return false;
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                if (!multibyte_char(&attribute_text_)) return false;
            } else {
                return false;  // '<', or a control character
            }
        }
    }

    bool end_tag() {
        ++p_;  // '/'
        const std::string_view tag = name();
        skip_spaces();
        if (tag.empty() || p_ == end_ || *p_ != '>' || open_.empty() || !same(open_.back(), tag))
            return false;
        ++p_;
        open_.pop_back();
        handler_.on_end(local_part_of(tag));
        return true;
    }

    bool tag() {
        ++p_;  // '<'
        if (p_ < end_ && *p_ == '/') return end_tag();
        const std::string_view tag = name();
        if (tag.empty()) return false;  // "<!", "<?", or no name at all
        attribute_text_.clear();
        attribute_names_.clear();
        if (!many_names_.empty()) many_names_.clear();  // clearing costs its buckets
        attribute_starts_.clear();
        bool empty = false;
        for (;;) {
            const char* before = p_;
            skip_spaces();
            if (p_ == end_) return false;
            if (*p_ == '>') {
                ++p_;
                break;
            }
            if (*p_ == '/') {
                if (end_ - p_ < 2 || p_[1] != '>') return false;
                p_ += 2;
                empty = true;
                break;
            }
            if (p_ == before) return false;  // attributes are apart by white space
            const std::string_view attribute = name();
            if (attribute.empty() || !first_of_its_name(attribute)) return false;
            skip_spaces();
            if (p_ == end_ || *p_ != '=') return false;
            ++p_;
            skip_spaces();
            attribute_starts_.push_back(attribute_text_.size());
            // The name and the byte after it ('=' or a space), which becomes its NUL.
            attribute_text_.append(attribute.data(), attribute.size() + 1);
            attribute_text_.back() = '\0';
            attribute_starts_.push_back(attribute_text_.size());
            if (!attribute_value()) return false;
        }
        // The pointers are taken only now: the text may have moved as it grew.
        attributes_.clear();
        for (std::size_t start : attribute_starts_)
            attributes_.push_back(attribute_text_.data() + start);
        attributes_.push_back(nullptr);
        const std::string_view local = local_part_of(tag);
        handler_.on_start(local, attributes_.data());
        if (empty)
            handler_.on_end(local);
        else
            open_.push_back(tag);
        return true;
    }

    // Whether no attribute of the tag so far has the name `attribute`, which
    // is then taken. An element with more attributes than any writer writes
    // is refused here, whatever else the fragment holds.
    bool first_of_its_name(std::string_view attribute) {
        if (attribute_names_.size() < FEW_ATTRIBUTES) {
            for (std::string_view seen : attribute_names_)
                if (same(seen, attribute)) return false;
            attribute_names_.push_back(attribute);
            return true;
        }
        if (many_names_.empty())
            many_names_.insert(attribute_names_.begin(), attribute_names_.end());
        if (many_names_.size() >= MAX_ELEMENT_ATTRIBUTES)
            throw Error(too_many_attributes_message());
        return many_names_.insert(attribute).second;
    }

    static std::string_view local_part_of(std::string_view tag) {
        const std::size_t colon = tag.rfind(':');
        return colon == std::string_view::npos ? tag : tag.substr(colon + 1);
    }

    const char* p_;
    const char* end_;
    XmlHandler& handler_;
    std::vector<std::string_view> open_;  // the open elements' names as written
    std::string text_;
    // The tag's attributes as expat gives them: name, NUL, value, NUL, ...
    std::string attribute_text_;
    std::vector<std::string_view> attribute_names_;    // the first FEW_ATTRIBUTES
    std::unordered_set<std::string_view> many_names_;  // all of them, past those
    std::vector<std::size_t> attribute_starts_;        // of each name and value
    std::vector<const char*> attributes_;
};

}  // namespace

bool scan_plain_xml(std::string_view content, std::string_view root, XmlHandler& handler) {
    return Scanner(content, handler).run(root);
}

}  // namespace kestrune
