#pragma once
// Writes the two-sheet inventory master workbook.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/output_rows.hpp"
#include "matching/column_map.hpp"

namespace kestrune {

// Builds the "Inventory" and "Conversion Summary" sheets and saves the
// workbook to `output_path` in one step: the file appears complete or not at
// all, and an existing file there is replaced only after a successful write
// (see save_atomically, which also refuses to replace `source_path`, the
// register being converted, when given). Throws kestrune::Error naming the
// reason on failure.
void write_inventory_master(const std::string& output_path, const OutputRows& rows,
                            const ColumnMap& col_map, const std::optional<std::string>& fac_col,
                            std::string_view single_facility,
                            const std::vector<std::string>& keep_optional,
                            const std::string& source_path = {});

}  // namespace kestrune
