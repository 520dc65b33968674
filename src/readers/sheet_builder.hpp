#pragma once
// Builds a SourceTable from the cells a workbook reader finds, in any order:
// the one place where every workbook format gets its table shape and names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"
#include "sheet_limits.hpp"

namespace kestrune {

// "A1" for row 0, column 0.
std::string cell_reference(std::uint64_t row, std::uint64_t col);

// Refuses a cell beyond XFD1048576, naming it `reference` as its file does.
[[noreturn]] void refuse_cell_beyond_sheet(std::string_view reference);

class SheetTableBuilder {
  public:
    explicit SheetTableBuilder(const ReadLimits& limits = {});

    // Sets the cell at 0-based `row`, `col`; a later value for the same cell
    // wins. Empty texts hold no value and are not kept, so they never widen
    // the table. Throws kestrune::Error for a cell beyond XFD1048576 or when
    // the table outgrows its caps.
    void set_cell(std::uint64_t row, std::uint64_t col, std::string_view text);

    // The most text the table may hold; readers cap a cell's text by it too.
    std::uint64_t max_text_bytes() const { return max_text_bytes_; }

    // Takes over the cells of `later`, as if they had been set after this
    // builder's own.
    void append(SheetTableBuilder&& later);

    // The table: row `header_row` (1-based) gives the names, each further row
    // down to the last one holding a value is a data row, and the columns run
    // from A to the last one holding a value in any of those rows. Empty rows
    // and columns before those are kept, as a spreadsheet shows them; rows
    // above the header are left out of the table but kept in its first rows.
    SourceTable build(std::size_t header_row = 1);

  private:
    struct Entry {
        std::uint32_t row;
        std::uint32_t col;
        std::uint32_t begin;  // in the arena of its part
        std::uint32_t size;
    };
    // Cells in the order they were set, with their texts. A builder that
    // takes over others keeps their parts as they are, so merging copies
    // nothing.
    struct Part {
        std::string arena;
        std::vector<Entry> entries;
        std::string_view text_of(const Entry& e) const { return {arena.data() + e.begin, e.size}; }
    };

    void note_position(std::uint32_t row, std::uint32_t col);
    void check_caps(std::uint64_t more_cells, std::uint64_t more_text) const;
    // Puts every cell into one part in row and column order.
    void sort_cells();

    std::uint64_t max_cells_;
    std::uint64_t max_text_bytes_;
    WorkProgress* progress_;
    std::vector<Part> parts_;
    std::uint64_t cells_ = 0;
    std::uint64_t text_bytes_ = 0;
    bool in_order_ = true;
    bool has_last_ = false;
    std::uint32_t last_set_row_ = 0;
    std::uint32_t last_set_col_ = 0;
    std::uint32_t last_row_ = 0;
    std::uint32_t last_col_ = 0;
};

}  // namespace kestrune
