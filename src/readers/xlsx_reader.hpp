#pragma once
// Reads a sheet of an Office Open XML workbook (.xlsx, .xlsm),
// streaming its XML: shared and inline strings, numbers, dates (1900 and 1904
// systems), booleans, errors and cached formula results, in the transitional
// and the strict namespaces.
#include <string>
#include <string_view>
#include <vector>

#include "readers/io/zip_archive.hpp"
#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// `archive` must be an OOXML package. Throws kestrune::Error with a message
// for the user when it holds no workbook or a damaged one.
// Reads the sheet `choices` names (the first sheet when none) from its
// header row.
SourceTable read_xlsx(ZipArchive& archive, const ReadLimits& limits = {},
                      const ReadChoices& choices = {});

// The same, but only the column names: the rows below the header row are
// neither read nor inflated.
SourceTable read_xlsx_header(ZipArchive& archive, const ReadChoices& choices = {});

// The workbook's sheets in its order, charts and hidden ones included.
std::vector<SheetInfo> list_xlsx_sheets(ZipArchive& archive);

// The same for the sheet named `sheet_name` instead of the first one; throws
// kestrune::Error when the workbook has no sheet of that name.
SourceTable read_xlsx_sheet(ZipArchive& archive, std::string_view sheet_name,
                            const ReadLimits& limits = {});

}  // namespace kestrune
