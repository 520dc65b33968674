#pragma once
// The relationships that tie the parts of an Office Open XML package together
// (.xlsx and .xlsb alike): which part is the workbook, which its sheets,
// shared strings and styles.
#include <optional>
#include <string>

#include "readers/io/zip_archive.hpp"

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

// The parts of the first sheet, relationship `sheet_id` of `workbook_part`.
// Refuses a missing sheet part and a chart or dialog sheet.
FirstSheetParts first_sheet_parts(ZipArchive& zip, const std::string& workbook_part,
                                  const std::string& sheet_id);

[[noreturn]] void refuse_not_a_workbook();

}  // namespace kestrune
