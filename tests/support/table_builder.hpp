#pragma once
// A loaded table written out in a test: column names and rows of cell texts.
#include <string>
#include <string_view>
#include <vector>

#include "readers/source_table.hpp"

namespace kestrune::testing {

inline SourceTable make_table(std::vector<std::string> columns,
                              const std::vector<std::vector<std::string_view>>& rows) {
    SourceTable table(std::move(columns));
    for (const auto& row : rows) table.append_row(row);
    return table;
}

}  // namespace kestrune::testing
