#pragma once
// The two sheets of the inventory master workbook. Internal to the workbook
// module: write_inventory_master builds the Inventory sheet first, then the
// Conversion Summary, so the cell styles are numbered in that order.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/facility_stats.hpp"
#include "conversion/output_rows.hpp"
#include "matching/column_map.hpp"
#include "workbook/styles.hpp"
#include "workbook/worksheet.hpp"

namespace kestrune::workbook_detail {

inline constexpr const char* INVENTORY_SHEET = "Inventory";
inline constexpr const char* SUMMARY_SHEET = "Conversion Summary";

// The Inventory sheet's auto-filter: from A1 over every output column to the
// last row (row 1 without rows).
Range inventory_filter(const OutputRows& rows, const std::vector<std::string>& keep_optional);

// The first sheet, "Inventory": one row per output row under the inventory
// columns of `keep_optional`, written in blocks of rows that can be written
// side by side, so that memory stays flat whatever the number of rows.
class InventorySheet {
  public:
    // Cuts the rows into blocks of about `block_bytes` of XML (or one row)
    // and gives the sheet's styles their records in `styles`. `styles` and
    // `rows` must outlive the sheet. Throws kestrune::Error when the rows or
    // columns exceed what a sheet holds.
    InventorySheet(StyleBook& styles, const OutputRows& rows,
                   const std::vector<std::string>& keep_optional, std::size_t block_bytes);

    // At least one.
    std::size_t blocks() const { return block_starts_.size(); }
    // How many rows block `index` writes.
    std::size_t rows_in_block(std::size_t index) const {
        return (index + 1 < block_starts_.size() ? block_starts_[index + 1] : rows_.size()) -
               block_starts_[index];
    }

    // Appends block `index` (the first begins the sheet, the last ends it).
    // May run on several threads at once.
    void write_block(std::size_t index, std::string& out) const;

  private:
    // How one sheet column is filled.
    struct Column {
        std::string name;
        std::optional<std::size_t> source;  // its column in the rows, if they hold it
        bool sample_id = false;
        bool warn_when_empty = false;
    };
    void write_head(Sheet& sheet) const;
    void write_row(Sheet& sheet, std::size_t r) const;

    StyleBook& styles_;
    const OutputRows& rows_;
    std::vector<Column> columns_;
    Range filter_;
    std::vector<std::size_t> block_starts_;  // the first row of rows_ in each block
};

// The second sheet, "Conversion Summary": the per-facility table and the
// mapping reference, stamped with `generated` (local time).
std::string summary_sheet(StyleBook& styles, const ConversionSummary& summary,
                          const ColumnMap& col_map,
                          const std::optional<std::string>& fac_col,
                          std::string_view single_facility, std::time_t generated);

// "Generated: 07 March 2024  14:05" for `when` in local time, with English
// month names whatever the locale.
std::string generated_text(std::time_t when);

}  // namespace kestrune::workbook_detail
