#pragma once
// The loaded source file: unique column names from the header row (the
// first unless another was chosen) and the further rows as data rows, every
// cell a text exactly as read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "readers/text_grid.hpp"

namespace kestrune {

// Where a table's rows stand in its file, numbered as a spreadsheet shows
// them: every row counts, blank or not. Data rows follow the header one by
// one, except where a reader leaves out blank lines (CSV); only those gaps
// are held, so a million rows without any cost nothing.
class RowNumbers {
  public:
    explicit RowNumbers(std::size_t header_row = 1) : header_row_(header_row) {}

    // The file row of the column names.
    std::size_t header_row() const { return header_row_; }

    // The file row of data row `row` (0-based).
    std::size_t of(std::size_t row) const;

    // `rows` file rows that are no data rows stand before data row `row`;
    // called in increasing order of `row`.
    void skip_before(std::size_t row, std::size_t rows);

  private:
    std::size_t header_row_;
    // (first data row after a gap, file rows skipped up to it), by row.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> gaps_;
};

class SourceTable : public TextGrid {
  public:
    using TextGrid::TextGrid;

    // The distinct texts of one column, in order of first appearance.
    std::vector<std::string> distinct_values(std::string_view column) const;

    // The first MAX_HEADER_ROW rows of the sheet as read, from its very first
    // row whichever the header row is: each row's texts up to its last
    // non-empty cell (a CSV record: its fields, a data record's as many as
    // the header has). For a preview and for suggesting the header row.
    using Rows = std::vector<std::vector<std::string>>;
    const Rows& first_rows() const { return first_rows_; }
    void set_first_rows(Rows rows) { first_rows_ = std::move(rows); }

    // Where the header and the data rows stand in the file.
    const RowNumbers& row_numbers() const { return row_numbers_; }
    void set_row_numbers(RowNumbers numbers) { row_numbers_ = std::move(numbers); }

    // What the reader found doubtful, each a sentence for the user: the table
    // is as the file says, but may not be what its writer meant (data rows
    // split by another separator than their header, say).
    const std::vector<std::string>& warnings() const { return warnings_; }
    void add_warning(std::string warning) { warnings_.push_back(std::move(warning)); }

  private:
    Rows first_rows_;
    RowNumbers row_numbers_;
    std::vector<std::string> warnings_;
};

}  // namespace kestrune
