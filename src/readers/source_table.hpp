#pragma once
// The loaded source file: unique column names from the header row (the
// first unless another was chosen) and the further rows as data rows, every
// cell a text exactly as read.
#include <string>
#include <string_view>
#include <vector>

#include "readers/text_grid.hpp"

namespace kestrune {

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

    // What the reader found doubtful, each a sentence for the user: the table
    // is as the file says, but may not be what its writer meant (data rows
    // split by another separator than their header, say).
    const std::vector<std::string>& warnings() const { return warnings_; }
    void add_warning(std::string warning) { warnings_.push_back(std::move(warning)); }

  private:
    Rows first_rows_;
    std::vector<std::string> warnings_;
};

}  // namespace kestrune
