#pragma once
// The texts both front ends show alike, spelled once.
#include <string_view>

namespace kestrune {

// Put before a reader's refusal when a file cannot be read.
inline constexpr std::string_view READ_FAILURE_PREFIX = "Could not read file:\n";

// Put before the reason when the workbook or a list cannot be saved.
inline constexpr std::string_view SAVE_FAILURE_PREFIX = "Could not save file:\n";

}  // namespace kestrune
