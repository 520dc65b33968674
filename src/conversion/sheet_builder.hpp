#pragma once
// Builds a SourceTable from the cells a workbook reader finds, in any order:
// the one place where every workbook format gets its table shape and names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/source_table.hpp"
#include "conversion/table_limits.hpp"

namespace kestrune {

// The last cell of an Excel sheet, XFD1048576.
inline constexpr std::uint64_t SHEET_MAX_ROWS = 1'048'576;
inline constexpr std::uint64_t SHEET_MAX_COLUMNS = 16'384;

// Holds more text than any register needs; the whole table is in memory.
inline constexpr std::uint64_t MAX_TABLE_TEXT_BYTES = std::uint64_t{2} << 30;

// "A1" for row 0, column 0.
std::string cell_reference(std::uint64_t row, std::uint64_t col);

class SheetTableBuilder {
  public:
    explicit SheetTableBuilder(std::uint64_t max_cells = MAX_TABLE_CELLS,
                               std::uint64_t max_text_bytes = MAX_TABLE_TEXT_BYTES);

    // Sets the cell at 0-based `row`, `col`; a later value for the same cell
    // wins. Empty texts hold no value and are not kept, so they never widen
    // the table. Throws kestrune::Error for a cell beyond XFD1048576 or when
    // the table outgrows its caps.
    void set_cell(std::uint64_t row, std::uint64_t col, std::string_view text);

    // The table: the first row holding a value gives the names, each further
    // row down to the last one holding a value is a data row, and the columns
    // run from A to the last one holding a value in any row.
    SourceTable build();

  private:
    struct Entry {
        std::uint32_t row;
        std::uint32_t col;
        std::uint32_t begin;
        std::uint32_t size;
    };

    std::string_view text_of(const Entry& e) const { return {arena_.data() + e.begin, e.size}; }

    std::uint64_t max_cells_;
    std::uint64_t max_text_bytes_;
    std::string arena_;
    std::vector<Entry> entries_;
    bool in_order_ = true;
    std::uint32_t first_row_ = UINT32_MAX;
    std::uint32_t last_row_ = 0;
    std::uint32_t last_col_ = 0;
};

}  // namespace kestrune
