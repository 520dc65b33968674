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
inline constexpr const char* FOCUS_RING = "#e67e22";  // round the control with the keyboard focus

// Colours of single widgets, each used in one place only.
inline constexpr const char* HEADER_SUBTITLE = "#a8c5e8";
inline constexpr const char* STEP_LABEL = "#7fb3d3";
inline constexpr const char* DOT_UNLIT = "#3d6a8a";
inline constexpr const char* BUTTON_GREY = "#b0bec5";     // "← Back" and "Change…"
inline constexpr const char* EXPORTING_GREY = "#aaaaaa";  // the next button while exporting
inline constexpr const char* READ_ONLY_FACE = "#f0f0f0";  // the source path entry
inline constexpr const char* AUTO_GREY = "#e8e8e8";       // rows filled automatically

// The header-problem dialog: light reds on a near-black red.
inline constexpr const char* ALARM_FACE = "#1a0000";
inline constexpr const char* ALARM_TEXT = "#ffcccc";
inline constexpr const char* ALARM_SIGN = "#ff4444";
inline constexpr const char* ALARM_TITLE = "#ff6666";
inline constexpr const char* ALARM_RULE = "#ff2222";
inline constexpr const char* ALARM_DIVIDER = "#3a0000";
inline constexpr const char* ALARM_HOW_TO = "#ff9999";
inline constexpr const char* ALARM_BUTTON = "#cc0000";

}  // namespace kestrune::palette
