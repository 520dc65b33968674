#pragma once
// The two sheets of the inventory master workbook. Internal to the workbook
// module: write_inventory_master builds the Inventory sheet first, then the
// Conversion Summary, so the cell styles are numbered in that order.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/output_rows.hpp"
#include "matching/column_map.hpp"
#include "work_progress.hpp"
#include "workbook/package.hpp"
#include "workbook/styles.hpp"
#include "workbook/worksheet.hpp"

namespace kestrune::workbook_detail {

inline constexpr const char* INVENTORY_SHEET = "Inventory";
inline constexpr const char* SUMMARY_SHEET = "Conversion Summary";

// The Inventory sheet's auto-filter: from A1 over every output column to the
// last row (row 1 without rows).
Range inventory_filter(const OutputRows& rows, const std::vector<std::string>& keep_optional);

// The first sheet, "Inventory": one row per output row under the inventory
// columns of `keep_optional`, written in pieces of a few dozen rows so
// that memory stays flat whatever the number of rows. `styles` and `rows` must
// outlive the writer. Each row written counts on `progress` when given.
// Throws kestrune::Error when the rows or columns exceed what a sheet holds.
PartWriter inventory_sheet(StyleBook& styles, const OutputRows& rows,
                           const std::vector<std::string>& keep_optional,
                           WorkProgress* progress = nullptr);

// The second sheet, "Conversion Summary": the per-facility table and the
// mapping reference, stamped with `generated` (local time).
std::string summary_sheet(StyleBook& styles, const OutputRows& rows, const ColumnMap& col_map,
                          const std::optional<std::string>& fac_col,
                          std::string_view single_facility, std::time_t generated);

// "Generated: 07 March 2024  14:05" for `when` in local time, with English
// month names whatever the locale.
std::string generated_text(std::time_t when);

}  // namespace kestrune::workbook_detail
