#pragma once
// Reads the first sheet of a legacy Excel workbook (.xls, BIFF) through FreeXL.
#include <cstdint>
#include <string>

#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// Throws kestrune::Error with a message for the user when FreeXL cannot read
// the file or the workbook is password-protected.
// Reads the first sheet from row `header_row` (1-based) on.
SourceTable read_xls(const std::string& path, const ReadLimits& limits = {},
                     std::size_t header_row = 1);

}  // namespace kestrune
