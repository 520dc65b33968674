#pragma once
// How big a loaded table may grow. The whole table is held in memory, so a
// damaged or hostile file must be refused before it takes the machine down.
#include <cstdint>

#include "readers/io/zip_archive.hpp"

namespace kestrune {

// At most this many cells (data rows x columns, the header row included):
// about twenty times a million-row register of fourteen columns, and some
// 400 MB of cell offsets before any text.
inline constexpr std::uint64_t MAX_TABLE_CELLS = 50'000'000;

// Holds more text than any register needs; the whole table is in memory.
inline constexpr std::uint64_t MAX_TABLE_TEXT_BYTES = std::uint64_t{2} << 30;

// One line of CSV or tab text: a register's rows are a few hundred bytes,
// and a line this long is a file that is no text export (a disk image, a
// run of zeros), refused before it fills memory.
inline constexpr std::uint64_t MAX_TEXT_LINE_BYTES = std::uint64_t{128} << 20;

// What a real workbook holds at most, so that a tiny part listing millions
// of entries is refused before it fills memory: more distinct shared texts
// than a million-row register of sixteen columns has cells, and some sixteen
// times the 65,490 cell formats Excel allows.
inline constexpr std::uint64_t MAX_SHARED_TEXTS = std::uint64_t{1} << 24;
inline constexpr std::uint64_t MAX_CELL_FORMATS = std::uint64_t{1} << 20;

// What a reader may load before it refuses the file as too large.
struct ReadLimits {
    std::uint64_t max_cells = MAX_TABLE_CELLS;
    // The cells' text, and any text held whole while the table is read
    // (a workbook's shared strings, one cell's text).
    std::uint64_t max_text_bytes = MAX_TABLE_TEXT_BYTES;
    // A CSV or tab-text file's longest line.
    std::uint64_t max_line_bytes = MAX_TEXT_LINE_BYTES;
    // How far a zip package (.xlsx, .ods) may inflate.
    ZipLimits package = {};
};

// Throws kestrune::Error, the workbook being damaged, when its styles list
// more than MAX_CELL_FORMATS cell formats.
void check_cell_format_count(std::uint64_t formats);

// Throws kestrune::Error when `rows` x `columns` exceeds `max_cells`.
void check_cell_count(std::uint64_t rows, std::uint64_t columns,
                      std::uint64_t max_cells = MAX_TABLE_CELLS);

}  // namespace kestrune
