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

    // While the cells come row by row and left to right, they are laid out
    // as the table holds them, so that build() hands their text over without
    // copying: each row's texts one after another, an end offset for every
    // cell up to the row's last value. Cells in any other order, or more of
    // them than a table holds, go to `parts_` and are sorted there.
    struct Rows {
        std::uint32_t first = 0;  // the sheet row of the first row laid out
        std::string arena;
        std::vector<std::uint32_t> ends;
        std::vector<std::uint32_t> row_ends;  // per row, ends.size() after its last cell
        std::size_t row_begin(std::size_t k) const { return k == 0 ? 0 : row_ends[k - 1]; }
        std::string_view text_of(std::size_t cell) const {
            const std::uint32_t begin = cell == 0 ? 0 : ends[cell - 1];
            return {arena.data() + begin, ends[cell] - begin};
        }
    };

    // Keeps a non-empty cell set by set_cell() or taken over from another builder.
    void put(std::uint32_t row, std::uint32_t col, std::string_view text);
    // Takes over the rows `later` laid out, after this builder's cells.
    void append_rows(const SheetTableBuilder& later);
    // Moves the rows laid out into `parts_`, from where the cells are sorted.
    void to_parts();
    SourceTable build_from_rows(std::uint32_t header);
    void note_position(std::uint32_t row, std::uint32_t col);
    void check_caps(std::uint64_t more_cells, std::uint64_t more_text) const;
    // Puts every cell into one part in row and column order.
    void sort_cells();

    std::uint64_t max_cells_;
    std::uint64_t max_text_bytes_;
    WorkProgress* progress_;
    Rows rows_;
    bool laid_out_ = true;  // the cells are in rows_, not in parts_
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
