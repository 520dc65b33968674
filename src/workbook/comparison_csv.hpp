#pragma once
// The comparison of two masters as a CSV file: one line per row added,
// removed or unpaired, and one per changed field of a changed row.
#include <array>
#include <string_view>

#include "conversion/master_compare.hpp"
#include "workbook/csv_file.hpp"
#include "matching/vocabulary.hpp"

namespace kestrune {

// Change is added, removed, changed or unpaired; Old Row and New Row are the
// rows as the sheets number them (empty where the row is not in that master);
// Serial Number to Model / Version say which row it is (the new master's
// values, the old one's for a row only it holds); Field, Old Value and New
// Value are those of a changed field.
inline constexpr std::array<std::string_view, 11> COMPARISON_COLUMNS = {
    "Change", ASSET,         "Old Row", "New Row",   SERIAL_NUMBER, PHYSICAL_LOCATION,
    MAKE,     MODEL_VERSION, "Field",   "Old Value", "New Value"};

// The kinds of line, in the order the lines stand: added rows in the new
// master's order, removed rows in the old one's, changed fields in the order
// of the changed rows, then each unpaired group's old rows and new rows.
inline constexpr std::array<std::string_view, 4> CHANGE_KINDS = {"added", "removed", "changed",
                                                                 "unpaired"};

// The lines under COMPARISON_COLUMNS, for save_csv; `comparison` must
// outlive the result.
CsvRows comparison_csv_rows(const MasterComparison& comparison);

}  // namespace kestrune
