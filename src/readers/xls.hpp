#pragma once
// Reads the first worksheet of a legacy Excel file (BIFF): an Excel 97-2003
// (BIFF8) or Excel 5/95 (BIFF5/7) workbook in its compound file, or an Excel
// 2.x-4.0 worksheet (BIFF2-4), which is a bare record stream.
#include <string>
#include <string_view>

#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// Throws kestrune::Error with a message for the user when the file is
// damaged, password-protected, no Excel workbook or holds no worksheet.
// It reads the sheet `choices` names (the first worksheet when none) from its
// header row.
SourceTable read_xls(const std::string& path, const ReadLimits& limits = {},
                     const ReadChoices& choices = {});

// The workbook's sheets in its order, charts, macro sheets and hidden ones
// included; none for an Excel 2.x-4.0 file, which holds one sheet.
std::vector<SheetInfo> list_xls_sheets(const std::string& path, const ReadLimits& limits = {});

// The same for the file's bytes.
SourceTable read_xls_bytes(std::string_view bytes, const ReadLimits& limits = {},
                           const ReadChoices& choices = {});

}  // namespace kestrune
