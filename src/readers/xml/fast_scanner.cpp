#include "readers/xml/fast_scanner.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "error.hpp"
#include "readers/xml/attribute_limit.hpp"
#include "text/ascii.hpp"
#include "text/utf8.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune {
namespace plain_xml {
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

bool is_xml_char(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The first byte from `p` on that TEXT_STOPS (`in_value` false) or
// VALUE_STOPS (true) flags, or `end`. Most of a sheet is short runs
// between such bytes; sixteen at a time where the processor offers it, the
// same bytes flagged either way.
const char* skip_plain(const char* p, const char* end, bool in_value) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    // In text ']' (of "]]>") stops; in a value, either quote.
    const __m128i third = _mm_set1_epi8(in_value ? '"' : ']');
    const __m128i fourth = _mm_set1_epi8(in_value ? '\'' : ']');
    // In a value every control character stops ('<' is taken out and put back).
    const __m128i tab = _mm_set1_epi8(in_value ? '<' : '\t');
    const __m128i lf = _mm_set1_epi8(in_value ? '<' : '\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed, so bytes from 0x80 on count as below the space.
        __m128i stop = _mm_cmplt_epi8(v, space);
        stop = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)), stop);
        stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)));
        stop =
            _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(v, third), _mm_cmpeq_epi8(v, fourth)));
        if (const int mask = _mm_movemask_epi8(stop))
            return p + std::countr_zero(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    const std::array<bool, 256>& stops = in_value ? VALUE_STOPS : TEXT_STOPS;
    while (p < end && !stops[byte(*p)]) ++p;
    return p;
}

}  // namespace

// One character of valid UTF-8 that XML allows, appended to `out`
// when it is given.
bool ScannerBase::multibyte_char(std::string* out) {
    const text::Decoded d = text::decode_utf8({p_, static_cast<std::size_t>(end_ - p_)});
    if (!d.valid || !is_xml_char(d.code_point)) return false;
    if (out) out->append(p_, d.length);
    p_ += d.length;
    return true;
}

// The reference at '&', decoded onto `out`.
bool ScannerBase::reference(std::string& out) {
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

// Text as written goes to the handler as it stands in the content; only
// text with references or carriage returns is copied, to be decoded.
bool ScannerBase::text(bool& decoded) {
    const char* run = p_;
    for (;;) {
        p_ = skip_plain(p_, end_, false);
        if (p_ == end_) break;
        const auto c = byte(*p_);
        if (c == '<') break;
        if (c == '&') {
            if (!decoded) text_.clear(), decoded = true;
            text_.append(run, static_cast<std::size_t>(p_ - run));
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
            text_.append(run, static_cast<std::size_t>(p_ - run));
            text_ += '\n';
            p_ += end_ - p_ >= 2 && p_[1] == '\n' ? 2 : 1;
            run = p_;
        } else {
            return false;  // a control character
        }
    }
    if (decoded) text_.append(run, static_cast<std::size_t>(p_ - run));
    return true;
}

// The attribute named at `name` (`size` bytes) whose quoted value is at p_,
// onto attribute_text_. A value without references, nearly every one, is
// copied with its name in one piece, the bytes after both becoming NULs.
bool ScannerBase::attribute(const char* name, std::size_t size) {
    if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) return false;
    const char quote = *p_++;
    const char* const value = p_;
    const std::size_t at = attribute_text_.size();
    attribute_starts_.push_back(static_cast<std::uint32_t>(at));
    attribute_starts_.push_back(static_cast<std::uint32_t>(at + (value - name)));
    for (;;) {
        p_ = skip_plain(p_, end_, true);
        if (p_ == end_) return false;
        const char c = *p_;
        if (c == quote) break;
        if (c == '"' || c == '\'') {
            ++p_;
        } else if (c == '&') {
            return decoded_value(name, size, value, quote);
        } else if (byte(c) >= 0x80) {
            if (!multibyte_char(nullptr)) return false;
        } else {
            return false;  // '<', or a control character
        }
    }
    attribute_text_.append(name, static_cast<std::size_t>(++p_ - name));
    attribute_text_[at + size] = '\0';
    attribute_text_.back() = '\0';
    return true;
}

// The rest of attribute(), from the first reference in the value at p_.
bool ScannerBase::decoded_value(const char* name, std::size_t size, const char* value, char quote) {
    attribute_text_.append(name, size).push_back('\0');
    attribute_starts_.back() = static_cast<std::uint32_t>(attribute_text_.size());
    attribute_text_.append(value, static_cast<std::size_t>(p_ - value));
    for (;;) {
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
        } else if (byte(c) >= 0x80) {
            if (!multibyte_char(&attribute_text_)) return false;
        } else {
            return false;
        }
        const char* run = p_;
        p_ = skip_plain(p_, end_, true);
        attribute_text_.append(run, static_cast<std::size_t>(p_ - run));
        if (p_ == end_) return false;
    }
}

bool ScannerBase::attributes(bool& empty) {
    attribute_text_.clear();
    attribute_starts_.clear();
    if (!many_names_.empty()) many_names_.clear();  // clearing costs its buckets
    empty = false;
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
        const char* name = p_;
        if (!skip_name()) return false;
        const auto size = static_cast<std::size_t>(p_ - name);
        if (!first_of_its_name(name, size)) return false;
        skip_spaces();
        if (p_ == end_ || *p_ != '=') return false;
        ++p_;
        skip_spaces();
        if (!attribute(name, size)) return false;
    }
    // The pointers are taken only now: the text may have moved as it grew.
    attributes_.clear();
    for (std::uint32_t start : attribute_starts_)
        attributes_.push_back(attribute_text_.data() + start);
    attributes_.push_back(nullptr);
    return true;
}

// Whether no attribute of the tag so far has the name `attribute`, which
// is then taken. An element with more attributes than any writer writes
// is refused here, whatever else the fragment holds.
bool ScannerBase::first_of_its_name(const char* attribute, std::size_t size) {
    const std::size_t seen = attribute_starts_.size() / 2;
    if (seen < FEW_ATTRIBUTES) {
        for (std::size_t i = 0; i < seen; ++i)
            if (few_sizes_[i] == size && same(few_names_[i], attribute, size)) return false;
        few_names_[seen] = attribute;
        few_sizes_[seen] = size;
        return true;
    }
    if (many_names_.empty())
        for (std::size_t i = 0; i < FEW_ATTRIBUTES; ++i)
            many_names_.insert({few_names_[i], few_sizes_[i]});
    if (many_names_.size() >= MAX_ELEMENT_ATTRIBUTES) throw Error(too_many_attributes_message());
    return many_names_.insert({attribute, size}).second;
}

}  // namespace plain_xml

bool scan_plain_xml(std::string_view content, std::string_view root, XmlHandler& handler) {
    return scan_plain_xml_with(content, root, handler);
}

}  // namespace kestrune
