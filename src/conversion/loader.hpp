#pragma once
// Reads a register export into a SourceTable, and the two checks that decide
// whether the wizard accepts it.
#include <cstddef>
#include <string>

#include "readers/source_table.hpp"

namespace kestrune {

// Reads `path`: as CSV when its name ends in ".csv" (any case), as a
// workbook otherwise. Throws kestrune::Error with a message for the user.
SourceTable read_source_table(const std::string& path);

// Ok (true) unless the table has no data rows or fewer than 2 columns.
bool check_table_size(const SourceTable& table);

struct HeaderCheck {
    std::size_t unnamed_count = 0;
    std::size_t total_cols = 0;
    bool accepted = false;
};

// Refused when at least half of the column names are unnamed.
HeaderCheck check_header_row(const SourceTable& table);

}  // namespace kestrune
