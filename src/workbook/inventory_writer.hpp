#pragma once
// Writes the two-sheet inventory master workbook.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion.hpp"
#include "conversion/output_rows.hpp"
#include "matching/column_map.hpp"
#include "work_progress.hpp"

namespace kestrune {

// Builds the "Inventory" and "Conversion Summary" sheets and saves the
// workbook to `output_path` in one step: the file appears complete or not at
// all, and an existing file there is replaced only after a successful write
// (see save_atomically, which also refuses to replace `source_path`, the
// register being converted, when given). Throws kestrune::Error naming the
// reason on failure. `progress`, when given, counts the rows written out of
// their total; cancelling it stops the write with Cancelled, and any file
// at `output_path` is then left as it was.
void write_inventory_master(const std::string& output_path, const Conversion& conversion,
                            const std::string& source_path = {}, WorkProgress* progress = nullptr);

// The same for rows built without convert(): their figures are counted here.
void write_inventory_master(const std::string& output_path, const OutputRows& rows,
                            const ColumnMap& col_map, const std::optional<std::string>& fac_col,
                            std::string_view single_facility,
                            const std::vector<std::string>& keep_optional,
                            const std::string& source_path = {}, WorkProgress* progress = nullptr);

}  // namespace kestrune
