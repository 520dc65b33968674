#include <algorithm>

#include "error.hpp"
#include "matching/vocabulary.hpp"
#include "workbook/sheets.hpp"

namespace kestrune::workbook_detail {

namespace {

double column_width(std::string_view name) {
    static constexpr std::pair<std::string_view, double> WIDTHS[] = {{"Asset", 18},
                                                                     {"Sample ID", 12},
                                                                     {"Physical Location", 22},
                                                                     {"Item Description", 34},
                                                                     {"Make", 18},
                                                                     {"Model / Version", 22},
                                                                     {"OEM", 18},
                                                                     {"Product Family", 20},
                                                                     {"Serial Number", 24},
                                                                     {"Exact OEM Part Number", 26}};
    for (auto [field, width] : WIDTHS)
        if (field == name) return width;
    return 18;  // every carried column
}

bool is_mappable(std::string_view name) {
    return std::find(MAPPABLE_FIELDS.begin(), MAPPABLE_FIELDS.end(), name) != MAPPABLE_FIELDS.end();
}

// How one sheet column is filled.
struct OutputColumn {
    std::optional<std::size_t> source;  // its column in the rows, if they hold it
    bool sample_id = false;
    bool warn_when_empty = false;
};

}  // namespace

void write_inventory_sheet(lxw_workbook* workbook, StyleBook& styles, const OutputRows& rows,
                           const std::vector<std::string>& keep_optional) {
    const std::vector<std::string> names = inventory_columns(keep_optional);
    if (rows.size() + 1 > LXW_ROW_MAX)
        throw Error("The register has " + std::to_string(rows.size()) +
                    " rows; a spreadsheet sheet holds at most " + std::to_string(LXW_ROW_MAX - 1) +
                    " rows below its header.");
    if (names.size() > LXW_COL_MAX)
        throw Error("The inventory would have " + std::to_string(names.size()) +
                    " columns; a spreadsheet sheet holds at most " + std::to_string(LXW_COL_MAX) +
                    ".");

    Sheet sheet = add_sheet(workbook, styles, "Inventory");
    worksheet_freeze_panes(sheet.ws, 1, 0);

    std::vector<OutputColumn> columns;
    for (std::size_t c = 0; c < names.size(); ++c) {
        const std::string& name = names[c];
        const auto col = static_cast<lxw_col_t>(c);
        check(worksheet_set_column(sheet.ws, col, col, column_width(name), nullptr),
              "set the Inventory column widths");
        columns.push_back(
            {rows.column_index(name), name == MANDATORY_FIELDS[1], is_mappable(name)});
    }

    // In constant-memory mode a row's height must be set before its cells.
    check(worksheet_set_row(sheet.ws, 0, 28, nullptr), "set the Inventory header height");
    for (std::size_t c = 0; c < names.size(); ++c)
        cell(sheet, 1, c + 1, names[c], &HDR_FONT,
             is_master_field(names[c]) ? &HDR_FILL : &SUB_FILL, &CENTER, &THIN);

    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::size_t sheet_row = r + 2;
        const Fill& band = band_fill(sheet_row);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const OutputColumn& column = columns[c];
            if (column.sample_id) {
                cell(sheet, sheet_row, c + 1, static_cast<double>(OutputRows::sample_id(r)),
                     &BODY_FONT, &band, &LEFT, &THIN);
                continue;
            }
            std::string_view value =
                column.source ? rows.cell(r, *column.source) : std::string_view{};
            const Fill& fill = column.warn_when_empty && value.empty() ? WARN_FILL : band;
            cell(sheet, sheet_row, c + 1, value, &BODY_FONT, &fill, &LEFT, &THIN);
        }
    }

    check(worksheet_autofilter(sheet.ws, 0, 0, static_cast<lxw_row_t>(rows.size()),
                               static_cast<lxw_col_t>(names.size() - 1)),
          "set the Inventory filter");
}

}  // namespace kestrune::workbook_detail
