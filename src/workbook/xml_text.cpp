#include "workbook/xml_text.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "text/ascii.hpp"
#include "text/utf8.hpp"

namespace kestrune::workbook_detail {

namespace {

// Bytes that a cell text cannot carry over as they are. Everything else,
// the bulk of any register, is copied in runs.
constexpr std::array<bool, 256> SPECIAL = [] {
    std::array<bool, 256> special{};
    for (int b = 0; b < 0x20; ++b) special[b] = b != '\t' && b != '\n';
    for (int b = 0x80; b < 0x100; ++b) special[b] = true;  // checked as UTF-8
    special['&'] = special['<'] = special['>'] = special['_'] = true;
    return special;
}();

// "_xHHHH_" at the start of `s`: what Excel would read as an escaped character.
bool starts_with_escape(std::string_view s) {
    using text::is_hex_digit;
    return s.size() >= 7 && s[1] == 'x' && is_hex_digit(s[2]) && is_hex_digit(s[3]) &&
           is_hex_digit(s[4]) && is_hex_digit(s[5]) && s[6] == '_';
}

void append_escape(std::string& out, char32_t c) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    const char escape[] = {
        '_',          'x', HEX[(c >> 12) & 0xF], HEX[(c >> 8) & 0xF], HEX[(c >> 4) & 0xF],
        HEX[c & 0xF], '_'};
    out.append(escape, sizeof escape);
}

template <typename Number>
void append_number_text(std::string& out, Number value) {
    char digits[32];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Appends the entity for a character XML reserves; false for any other.
bool append_entity(std::string& out, char c) {
    switch (c) {
        case '&':
            out += "&amp;";
            return true;
        case '<':
            out += "&lt;";
            return true;
        case '>':
            out += "&gt;";
            return true;
        case '"':
            out += "&quot;";
            return true;
        default:
            return false;
    }
}

}  // namespace

void append_number(std::string& out, double value) {
    // Whole numbers in plain digits: the shortest form alone would write
    // 100000 as 1e+05, which readers take for a fraction.
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        return append_number_text(out, static_cast<long long>(value));
    append_number_text(out, value);
}

void append_number(std::string& out, std::size_t value) { append_number_text(out, value); }

void append_escaped(std::string& out, std::string_view text) {
    for (char c : text)
        if (!append_entity(out, c)) out += c;
}

bool append_cell_text(std::string& out, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t run = at;
        while (run < text.size() && !SPECIAL[static_cast<unsigned char>(text[run])]) ++run;
        out.append(text.data() + at, run - at);
        at = run;
        if (at == text.size()) break;

        const unsigned char b = static_cast<unsigned char>(text[at]);
        if (b >= 0x80) {
            const text::Decoded d = text::decode_utf8(text.substr(at));
            if (!d.valid) return false;
            if (d.code_point == 0xFFFE || d.code_point == 0xFFFF)
                append_escape(out, d.code_point);
            else
                out.append(text.data() + at, d.length);
            at += d.length;
            continue;
        }
        if (b == '_') {
            out += starts_with_escape(text.substr(at)) ? "_x005F_" : "_";
        } else if (!append_entity(out, static_cast<char>(b))) {
            append_escape(out, b);  // a control character, or the carriage return
        }
        ++at;
    }
    return true;
}

bool needs_space_preserved(std::string_view text) {
    return !text.empty() && (is_xml_space(text.front()) || is_xml_space(text.back()));
}

std::size_t excel_length(std::string_view text) {
    std::size_t units = 0;
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80) ++units;  // a character starts here
        if (b >= 0xF0) ++units;           // four bytes: a surrogate pair in UTF-16
    }
    return units;
}

}  // namespace kestrune::workbook_detail
