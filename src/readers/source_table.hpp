#pragma once
// The loaded source file: unique column names from the first row and the
// further rows as data rows, every cell a text exactly as read.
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
};

}  // namespace kestrune
