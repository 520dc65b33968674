#pragma once
// The converted rows, one per source data row, and the function that builds them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "matching/column_map.hpp"
#include "readers/source_table.hpp"
#include "readers/text_grid.hpp"
#include "text/utf8.hpp"
#include "work_progress.hpp"

namespace kestrune {

// Trimmed facility text -> asset name (trimmed, never empty).
using FacilityMap = std::map<std::string, std::string, std::less<>>;


// The converted rows. Columns are the ten master fields in MANDATORY_FIELDS
// order, then each carried name that is a column of the source table and not a
// master field name, in carried order; value() looks one up by output column
// name. "Sample ID" holds the row number as text; sample_id() gives it as a
// number.
//
// Rows built from a source table copy none of its text: each column reads
// its source column's cell, trimmed (the rows share the source's cells, so
// the source table itself may go), the asset name is one of a few names held
// once, and the row numbers are written out when first read as text. A
// million rows cost four bytes each beside the source.
class OutputRows {
  public:
    OutputRows() = default;
    // Rows given cell by cell with append_row(), each text held as given.
    explicit OutputRows(std::vector<std::string> columns);

    const std::vector<std::string>& columns() const { return names_.columns(); }
    std::size_t column_count() const { return names_.column_count(); }
    std::size_t row_count() const { return rows_; }
    std::size_t size() const { return rows_; }
    bool empty() const { return rows_ == 0; }
    bool has_column(std::string_view name) const { return names_.has_column(name); }
    std::optional<std::size_t> column_index(std::string_view name) const {
        return names_.column_index(name);
    }

    // The text of row `row` (0-based) in column `col`.
    std::string_view cell(std::size_t row, std::size_t col) const {
        const Column& column = columns_[col];
        switch (column.from) {
            case From::given: return cells_.cell(row, column.index);
            case From::source: return text::trim(cells_.cell(row, column.index));
            case From::asset: return assets_[asset_number(row)];
            case From::row_number: return row_number_text(row);
            case From::nothing: break;
        }
        return {};
    }
    // The text under `column`; empty text when `column` is not a column.
    std::string_view cell(std::size_t row, std::string_view column) const {
        const std::optional<std::size_t> col = column_index(column);
        return col ? cell(row, *col) : std::string_view{};
    }
    // The row's text under `name`; empty when the row holds nothing under it.
    std::string_view value(std::size_t row, std::string_view name) const { return cell(row, name); }

    // When the texts of column `col` are the few asset names held once: those
    // names, in order of first appearance, each row's being
    // names[asset_number(row)] (for grouping rows by facility without
    // comparing texts). Null for any other column.
    const std::vector<std::string>* listed_names(std::size_t col) const {
        return columns_[col].from == From::asset ? &assets_ : nullptr;
    }
    std::uint32_t asset_number(std::size_t row) const {
        return asset_of_.empty() ? 0 : asset_of_[row];
    }

    // Appends a row to rows made from their columns' names; a row with
    // fewer cells than columns is filled up with empty texts.
    void append_row(std::span<const std::string_view> cells);

    // "Sample ID": the row's position, 1 for the first row.
    static std::size_t sample_id(std::size_t row) { return row + 1; }

  private:
    friend OutputRows build_output_rows(const SourceTable&, const ColumnMap&,
                                        const std::optional<std::string>&, const FacilityMap&,
                                        std::string_view, const std::vector<std::string>&,
                                        WorkProgress*);

    // Where a column's texts come from.
    enum class From : std::uint8_t {
        given,       // cells_ column `index`, as appended
        source,      // cells_ column `index`, a source column, trimmed
        asset,       // the row's asset name
        row_number,  // "Sample ID"
        nothing,     // a master field no source column fills
    };
    struct Column {
        From from = From::nothing;
        std::size_t index = 0;
    };

    // The decimal text of sample_id(row), held for the whole program.
    static std::string_view row_number_text(std::size_t row);

    // The column names (a grid without rows, for its name look-up).
    TextGrid names_;
    std::vector<Column> columns_;
    // The texts the columns read: the source table's cells (shared) or the
    // appended rows.
    TextGrid cells_;
    // The distinct asset names and per row the index of its own; no index
    // when every row has the first.
    std::vector<std::string> assets_;
    std::vector<std::uint32_t> asset_of_;
    std::size_t rows_ = 0;
};

// The Inventory sheet's columns: the ten master fields in MANDATORY_FIELDS
// order, then each carried name that is not a master field name, once, in
// carried order.
std::vector<std::string> inventory_columns(const std::vector<std::string>& keep_optional);

// One output row per data row of `source_df`, in file order. `progress`,
// when given, counts the rows built and can stop the work (Cancelled).
OutputRows build_output_rows(const SourceTable& source_df, const ColumnMap& col_map,
                             const std::optional<std::string>& fac_col, const FacilityMap& fac_map,
                             std::string_view single_facility,
                             const std::vector<std::string>& keep_optional,
                             WorkProgress* progress = nullptr);

}  // namespace kestrune
