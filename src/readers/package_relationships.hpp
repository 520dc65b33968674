#pragma once
// The relationships that tie the parts of an Office Open XML package together
// (.xlsx and .xlsb alike): which part is the workbook, which its sheets,
// shared strings and styles.
#include <optional>
#include <string>
#include <vector>

#include "readers/io/zip_archive.hpp"
#include "readers/read_choices.hpp"

namespace kestrune {

// The workbook part the package names. Refuses a package without one.
std::string workbook_part_of(ZipArchive& zip);

// The parts that reading the first sheet takes: the sheet, and the workbook's
// shared strings and styles when it has them.
struct FirstSheetParts {
    std::string sheet;
    std::optional<std::string> shared_strings;
    std::optional<std::string> styles;
};

// A sheet as the workbook part lists it, in the workbook's order.
struct ListedSheet {
    std::string name;
    std::string id;  // its relationship
    bool hidden = false;
};

// The listed sheets with their kinds: a sheet whose relationship is no
// worksheet (a chart, dialog or macro sheet, none of which holds a table) is
// a chart.
std::vector<SheetInfo> sheet_infos(ZipArchive& zip, const std::string& workbook_part,
                                   const std::vector<ListedSheet>& sheets);

// The parts of the sheet called `name` (the first sheet when empty; refused
// as chosen_sheet_index refuses); none when the workbook lists no sheet.
// Refuses a missing sheet part and a chart or dialog sheet.
std::optional<FirstSheetParts> chosen_sheet_parts(ZipArchive& zip, const std::string& workbook_part,
                                                  const std::vector<ListedSheet>& sheets,
                                                  const std::string& name);

[[noreturn]] void refuse_not_a_workbook();

}  // namespace kestrune
