#pragma once
// Colours every wizard page uses.
namespace kestrune::palette {

inline constexpr const char* BRAND_DARK = "#0d2b4e";
inline constexpr const char* BRAND_MID = "#1a5276";
inline constexpr const char* BRAND_ACCENT = "#2980b9";
inline constexpr const char* LIGHT_BG = "#eaf1fb";
inline constexpr const char* PAGE_BG = "#f5f7fa";
inline constexpr const char* TEXT_DARK = "#1c2833";
inline constexpr const char* TEXT_GREY = "#7f8c8d";
inline constexpr const char* WHITE = "#ffffff";
inline constexpr const char* GREEN_FG = "#1a7a35";
inline constexpr const char* GREEN_BG = "#d5f5e3";
inline constexpr const char* AMBER_FG = "#b7770d";
inline constexpr const char* AMBER_BG = "#fef9e7";
inline constexpr const char* RED_FG = "#922b21";
inline constexpr const char* RED_BG = "#fce4e4";
inline constexpr const char* DIVIDER = "#d5dde8";

}  // namespace kestrune::palette
