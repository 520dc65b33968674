/*
 * Converts code points and UTF-16 to UTF-8, and decodes UTF-8 to validate, escape or trim it.
 * Validation, escaping and trimming all rest on decode_utf8 and step by the length it returns.
 * That length is at least 1 even for a bad byte, so their loops always move on.
 */
#include "text/utf8.hpp"

namespace kestrune::text {

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void append_utf16(std::string& out, std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
            // increment consumes the low half, so the loop does not meet it again as a lone one.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        append_utf8(out, cp);
    }
}

Decoded decode_utf8(std::string_view s) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t len;
    char32_t cp;
    // The smallest code point that needs this many bytes; a lower result is an overlong form, as
    // C0 80 would be for 0.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {b0, 1, false};
    }
    // A sequence cut short fails with length 1, not the bytes left, so the caller tries again at
    // the very next byte.
    if (s.size() < len) return {b0, 1, false};
    for (std::size_t i = 1; i < len; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {b0, 1, false};
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {b0, 1, false};
    return {cp, len, true};
}

std::string utf8_or_escaped(std::string_view s) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        const Decoded d = decode_utf8(s);
        if (d.valid) {
            out.append(s.data(), d.length);
        } else {
            // An invalid result always has length 1, so exactly one byte is escaped here and
            // removed below.
            const auto byte = static_cast<unsigned char>(s.front());
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 15];
        }
        s.remove_prefix(d.length);
    }
    return out;
}

bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        // ASCII runs are the common case.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        Decoded d = decode_utf8(s.substr(i));
        if (!d.valid) return false;
        i += d.length;
    }
    return true;
}

// Takes in the no-break space U+00A0, but not the zero-width space U+200B.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

namespace {

// Length in bytes of the White_Space character that ends `s`, or 0.
std::size_t trailing_space_length(std::string_view s) {
    // The text must not be empty; trim_white_space checks that before each call.
    const unsigned char last = static_cast<unsigned char>(s.back());
    if (last < 0x80) return is_white_space(last) ? 1 : 0;
    // Walk back to the lead byte of the last character (at most 4 bytes).
    std::size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 &&
           (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
        --start;
    Decoded d = decode_utf8(s.substr(start));
    // The character must end exactly where the text does. In C2 A0 80 the walk back reaches C2,
    // which decodes as a no-break space of 2 bytes, but the stray 80 after it means nothing is
    // trimmed.
    if (d.valid && start + d.length == s.size() && is_white_space(d.code_point)) return d.length;
    return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view s) {
    while (!s.empty()) {
        Decoded d = decode_utf8(s);
        // A bad byte counts as visible and stops the trimming. The result is a view into the
        // caller's text, not a copy.
        if (!d.valid || !is_white_space(d.code_point)) break;
        s.remove_prefix(d.length);
    }
    while (!s.empty()) {
        std::size_t n = trailing_space_length(s);
        if (n == 0) break;
        s.remove_suffix(n);
    }
    return s;
}

}  // namespace kestrune::text
