#pragma once
// What one Excel sheet can hold, for the readers and the writer alike.
#include <cstdint>

namespace kestrune {

// The last cell of an Excel sheet, XFD1048576.
inline constexpr std::uint64_t SHEET_MAX_ROWS = 1'048'576;
inline constexpr std::uint64_t SHEET_MAX_COLUMNS = 16'384;

// The longest text a cell can hold, in characters.
inline constexpr std::uint64_t SHEET_MAX_CELL_CHARACTERS = 32'767;

}  // namespace kestrune
