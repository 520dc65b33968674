#pragma once
// Reads a worksheet of an XML Spreadsheet 2003 file ("SpreadsheetML",
// namespace urn:schemas-microsoft-com:office:spreadsheet), which Excel and
// many SCADA and reporting tools write, often under an .xls name.
#include <cstdint>
#include <string>
#include <vector>

#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// Rows and cells placed by ss:Index, merged cells (ss:MergeAcross) as one
// value and empty cells after it, typed Data (Number, DateTime, Boolean,
// String, Error). Throws kestrune::Error with a message for the user when the
// file cannot be read or is damaged.
// Reads the worksheet `choices` names (the first when none) from its header row.
SourceTable read_spreadsheetml(const std::string& path, const ReadLimits& limits = {},
                               const ReadChoices& choices = {});

// The file's worksheets in order, hidden ones included (the format has no charts).
std::vector<SheetInfo> list_spreadsheetml_sheets(const std::string& path);

}  // namespace kestrune
