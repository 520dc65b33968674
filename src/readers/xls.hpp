#pragma once
// Reads the first worksheet of a legacy Excel file (BIFF): an Excel 97-2003
// (BIFF8) or Excel 5/95 (BIFF5/7) workbook in its compound file, or an Excel
// 2.x-4.0 worksheet (BIFF2-4), which is a bare record stream.
#include <string>
#include <string_view>

#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// Throws kestrune::Error with a message for the user when the file is
// damaged, password-protected, no Excel workbook or holds no worksheet.
// The sheet is read from row `header_row` (1-based) on.
SourceTable read_xls(const std::string& path, const ReadLimits& limits = {},
                     std::size_t header_row = 1);

// The same for the file's bytes.
SourceTable read_xls_bytes(std::string_view bytes, const ReadLimits& limits = {},
                           std::size_t header_row = 1);

}  // namespace kestrune
