#pragma once
// The converted rows, one per source data row, and the function that builds them.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matching/column_map.hpp"
#include "readers/source_table.hpp"
#include "readers/text_grid.hpp"
#include "work_progress.hpp"

namespace kestrune {

// Trimmed facility text -> asset name (trimmed, never empty).
using FacilityMap = std::map<std::string, std::string, std::less<>>;

// The converted rows. Columns are the ten master fields in MANDATORY_FIELDS
// order, then each carried name that is a column of the source table and not a
// master field name, in carried order. Values are held in that order, so
// writing them is one straight pass; value() looks one up by output column
// name. "Sample ID" holds the row number as text; sample_id() gives it as a
// number.
class OutputRows : public TextGrid {
  public:
    using TextGrid::TextGrid;

    std::size_t size() const { return row_count(); }
    bool empty() const { return row_count() == 0; }

    // "Sample ID": the row's position, 1 for the first row.
    static std::size_t sample_id(std::size_t row) { return row + 1; }

    // The row's text under `name`; empty when the row holds nothing under it.
    std::string_view value(std::size_t row, std::string_view name) const { return cell(row, name); }
};

// The Inventory sheet's columns: the ten master fields in MANDATORY_FIELDS
// order, then each carried name that is not a master field name, once, in
// carried order.
std::vector<std::string> inventory_columns(const std::vector<std::string>& keep_optional);

class SerialGrouper;

// One output row per data row of `source_df`, in file order. `progress`,
// when given, counts the rows built and can stop the work (Cancelled);
// `grouper`, when given, groups each row by facility and serial number as
// it is built.
OutputRows build_output_rows(const SourceTable& source_df, const ColumnMap& col_map,
                             const std::optional<std::string>& fac_col, const FacilityMap& fac_map,
                             std::string_view single_facility,
                             const std::vector<std::string>& keep_optional,
                             WorkProgress* progress = nullptr, SerialGrouper* grouper = nullptr);

}  // namespace kestrune
