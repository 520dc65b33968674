#pragma once
// Text in a legacy encoding, turned into UTF-8 through iconv: the code pages
// Excel on Windows saves "CSV (Comma delimited)" in, and UTF-16.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrune {

struct TextEncoding {
    std::string_view name;  // as the user picks it
    const char* iconv_name;
};

// The encodings a CSV file may be read in besides UTF-8, the one to offer
// first (Western Windows) first.
std::span<const TextEncoding> csv_encodings();

// The encoding called `name` (letter case aside), or null.
const TextEncoding* find_csv_encoding(std::string_view name);

// `bytes` read as the encoding called `name`, or none when they are not
// text in it: how a line looks in the encoding a user is about to choose.
std::optional<std::string> decoded_as(std::string_view bytes, std::string_view name);

// The names of csv_encodings(), quoted and joined for a message.
std::string csv_encoding_names();

struct Transcoded {
    std::string text;                      // UTF-8, complete when `failed_at` is empty
    std::optional<std::size_t> failed_at;  // offset of the first byte that is not a character
    bool cut_short = false;                // the input ends inside a character
};

// `bytes` in the iconv encoding `from` as UTF-8, as far as they are valid.
Transcoded transcode_to_utf8(std::string_view bytes, const char* from);

// The iconv name of the UTF-16 that `bytes` are in: "UTF-16" when they start
// with its byte-order mark; "UTF-16LE" or "UTF-16BE" without one, when
// their first bytes are text of that byte order (a NUL in every other byte of
// at least half the characters, none in the others, as Latin text is);
// null for any other text.
const char* utf16_encoding_of(std::string_view bytes);

}  // namespace kestrune
