#pragma once
// UTF-8 helpers shared by matching and conversion.
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune::text {

// One decoded character: its code point and how many bytes it took. A byte
// that does not start a valid UTF-8 sequence decodes as one character of
// length 1 with `valid` false, so a bad byte is never fatal.
struct Decoded {
    char32_t code_point;
    std::size_t length;
    bool valid;
};

// Decodes the character at the start of `s` (which must not be empty).
Decoded decode_utf8(std::string_view s);

// Appends the UTF-8 bytes of `cp` (a Unicode scalar value) to `out`.
void append_utf8(std::string& out, char32_t cp);

// Appends UTF-16 text as UTF-8; half a surrogate pair becomes U+FFFD.
void append_utf16(std::string& out, std::u16string_view units);

// True when `s` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view s);

// `s` as valid UTF-8 that still tells every byte: each byte that is not
// part of a valid character becomes the four characters "\xHH" (upper-case
// hex). For a file name in JSON, which holds only Unicode text: a Latin-1
// name "Pr\xFCfung.csv" shows where the letter was.
std::string utf8_or_escaped(std::string_view s);

// True for the characters with the Unicode White_Space property.
bool is_white_space(char32_t c);

// `s` without White_Space characters at either end.
std::string_view trim_white_space(std::string_view s);
// The same, at once for the usual text that starts and ends with a visible
// ASCII character.
inline std::string_view trim(std::string_view s) {
    auto visible = [](char c) { return c > ' ' && c < '\x7F'; };
    return s.empty() || (visible(s.front()) && visible(s.back())) ? s : trim_white_space(s);
}

}  // namespace kestrune::text
