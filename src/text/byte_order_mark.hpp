#pragma once
// The byte-order marks a text file may start with.
#include <string_view>

namespace kestrune::text {

inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
inline constexpr std::string_view UTF16LE_BOM = "\xFF\xFE";
inline constexpr std::string_view UTF16BE_BOM = "\xFE\xFF";

constexpr bool has_utf16_bom(std::string_view bytes) {
    return bytes.starts_with(UTF16LE_BOM) || bytes.starts_with(UTF16BE_BOM);
}

// `bytes` without a leading UTF-8 byte-order mark.
constexpr std::string_view without_utf8_bom(std::string_view bytes) {
    if (bytes.starts_with(UTF8_BOM)) bytes.remove_prefix(UTF8_BOM.size());
    return bytes;
}

}  // namespace kestrune::text
