#pragma once
// Reads a worksheet of an Excel Binary Workbook (.xlsb): the zip
// package of .xlsx with its parts in BIFF12 records instead of XML.
#include <vector>

#include "readers/io/zip_archive.hpp"
#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// `archive` must be an OOXML package whose workbook part is binary. Throws
// kestrune::Error with a message for the user when it is damaged.
// It reads the sheet `choices` names (the first when none) from its header row.
SourceTable read_xlsb(ZipArchive& archive, const ReadLimits& limits = {},
                      const ReadChoices& choices = {});

// The workbook's sheets in its order, charts and hidden ones included.
std::vector<SheetInfo> list_xlsb_sheets(ZipArchive& archive);

}  // namespace kestrune
