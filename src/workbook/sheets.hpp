#pragma once
// The two sheets of the inventory master workbook. Internal to the workbook
// module: write_inventory_master calls them in this order.
#include <xlsxwriter.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/output_rows.hpp"
#include "matching/column_map.hpp"
#include "workbook/styles.hpp"

namespace kestrune::workbook_detail {

// Adds and writes the first sheet, "Inventory": one row per output row under
// the inventory columns of `keep_optional`. Rows are written strictly in
// order, as libxlsxwriter's constant-memory mode needs.
void write_inventory_sheet(lxw_workbook* workbook, StyleBook& styles, const OutputRows& rows,
                           const std::vector<std::string>& keep_optional);

// Adds and writes the second sheet, "Conversion Summary": the per-facility
// table and the mapping reference, stamped with `generated` (local time).
void write_summary_sheet(lxw_workbook* workbook, StyleBook& styles, const OutputRows& rows,
                         const ColumnMap& col_map, const std::optional<std::string>& fac_col,
                         std::string_view single_facility, std::time_t generated);

// "Generated: 07 March 2024  14:05" for `when` in local time, with English
// month names whatever the locale.
std::string generated_text(std::time_t when);

}  // namespace kestrune::workbook_detail
