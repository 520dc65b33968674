/*
 * Plans a sheet once, then writes it in pieces that can be made side by side. The InventorySheet
 * constructor resolves the columns, checks the size limits, cuts the rows into blocks by estimated
 * XML size and registers the cell styles. After that, write_block only reads this plan, through
 * write_head and write_row, so blocks may be generated in any order as long as they are joined by
 * index. The styles used while writing have to match those registered, or record numbers would
 * depend on thread timing.
 */
#include <algorithm>

#include "error.hpp"
#include "matching/vocabulary.hpp"
#include "workbook/sheets.hpp"

namespace kestrune::workbook_detail {

namespace {

double column_width(std::string_view name) {
    static constexpr std::pair<std::string_view, double> WIDTHS[] = {
        {ASSET, 18},          {SAMPLE_ID, 12},      {PHYSICAL_LOCATION, 22},
        {ITEM_DESCRIPTION, 34}, {MAKE, 18},         {MODEL_VERSION, 22},
        {OEM, 18},            {PRODUCT_FAMILY, 20}, {SERIAL_NUMBER, 24},
        {EXACT_OEM_PART_NUMBER, 26}};
    for (auto [field, width] : WIDTHS)
        if (field == name) return width;
    return 18;  // every carried column
}

bool is_mappable(std::string_view name) {
    return std::find(MAPPABLE_FIELDS.begin(), MAPPABLE_FIELDS.end(), name) != MAPPABLE_FIELDS.end();
}

// The XML a cell takes around its text, about: the reference, the style,
// the inline-string tags.
constexpr std::size_t CELL_MARKUP = 48;

}  // namespace

Range inventory_filter(const OutputRows& rows, const std::vector<std::string>& keep_optional) {
    // The header takes row 1, so 10 rows end at sheet row 11.
    return {1, 1, rows.size() + 1, inventory_columns(keep_optional).size()};
}

InventorySheet::InventorySheet(StyleBook& styles, const OutputRows& rows,
                               const std::vector<std::string>& keep_optional,
                               std::size_t block_bytes)
    : styles_(styles), rows_(rows), filter_(inventory_filter(rows, keep_optional)) {
    const std::vector<std::string> names = inventory_columns(keep_optional);
    // The header uses up one sheet row, so exactly MAX_ROWS - 1 rows still pass.
    if (rows.size() + 1 > MAX_ROWS)
        throw Error("The register has " + std::to_string(rows.size()) +
                    " rows; a spreadsheet sheet holds at most " + std::to_string(MAX_ROWS - 1) +
                    " rows below its header.");
    if (names.size() > MAX_COLUMNS)
        throw Error("The inventory would have " + std::to_string(names.size()) +
                    " columns; a spreadsheet sheet holds at most " + std::to_string(MAX_COLUMNS) +
                    ".");
    for (const std::string& name : names)
        columns_.push_back(
            {name, rows.column_index(name), name == SAMPLE_ID, is_mappable(name)});

    // Blocks by the rows' text; a warning cell is noted on the way.
    bool warned = false;
    // Block 0 exists even without rows, so that an empty register still gets its header and the
    // end of its sheet.
    block_starts_.push_back(0);
    std::size_t block = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // An estimate: 10 columns holding 100 bytes of text in all count as 48 + 10 * 48 + 100 =
        // 628.
        std::size_t row_bytes = CELL_MARKUP;
        for (const Column& column : columns_) {
            // The row number is written as a number; its digits are no cell text.
            const std::size_t size =
                column.source && !column.sample_id ? rows.cell(r, *column.source).size() : 0;
            // The same emptiness test that write_row makes for its text cells; a column without a
            // source counts as empty.
            warned = warned || (column.warn_when_empty && size == 0);
            row_bytes += CELL_MARKUP + size;
        }
        // With block_bytes at 1000, rows of 600, 600 and 300 give two blocks: the second row would
        // reach 1200 and starts a new one, which the third joins at 900. Testing block > 0 lets an
        // oversized row into a fresh block instead of leaving an empty one before it.
        if (block > 0 && block + row_bytes > block_bytes) {
            block_starts_.push_back(r);
            block = 0;
        }
        block += row_bytes;
    }

    // Records in a fixed order, whichever block is written first: the
    // header's, then the bands', then the warning's.
    for (const Column& column : columns_)
        styles.xf(
            {&HDR_FONT, is_master_field(column.name) ? &HDR_FILL : &SUB_FILL, &CENTER, &THIN});
    // Sheet rows 2 and 3 stand for the two bands; with a single row only the white one is
    // registered.
    for (std::size_t sheet_row = 2; sheet_row < 4 && sheet_row < rows.size() + 2; ++sheet_row)
        styles.xf({&BODY_FONT, &band_fill(sheet_row), &LEFT, &THIN});
    if (warned) styles.xf({&BODY_FONT, &WARN_FILL, &LEFT, &THIN});
}

void InventorySheet::write_head(Sheet& sheet) const {
    std::vector<double> widths;
    for (const Column& column : columns_) widths.push_back(column_width(column.name));
    sheet.begin({filter_, 1, std::move(widths), true});
    sheet.row_height(1, 28);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const std::string& name = columns_[c].name;
        cell(sheet, 1, c + 1, name, &HDR_FONT, is_master_field(name) ? &HDR_FILL : &SUB_FILL,
             &CENTER, &THIN);
    }
}

void InventorySheet::write_row(Sheet& sheet, std::size_t r) const {
    // r counts from 0 below the header, so row 0 lands on sheet row 2.
    const std::size_t sheet_row = r + 2;
    const Fill& band = band_fill(sheet_row);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const Column& column = columns_[c];
        // The number comes from the row's position, not from the stored cells, and never takes the
        // warning fill.
        if (column.sample_id) {
            cell(sheet, sheet_row, c + 1, static_cast<double>(OutputRows::sample_id(r)), &BODY_FONT,
                 &band, &LEFT, &THIN);
            continue;
        }
        std::string_view value = column.source ? rows_.cell(r, *column.source) : std::string_view{};
        // Both choices are const Fill objects, so the reference binds to the constant itself and
        // not to a copy; the StyleBook tells fills apart by address.
        const Fill& fill = column.warn_when_empty && value.empty() ? WARN_FILL : band;
        cell(sheet, sheet_row, c + 1, value, &BODY_FONT, &fill, &LEFT, &THIN);
    }
}

void InventorySheet::write_block(std::size_t index, std::string& out) const {
    // Each call has its own Sheet, so parallel calls share only the plan, the rows and the
    // StyleBook, which locks itself.
    Sheet sheet(styles_, INVENTORY_SHEET);
    sheet.write_to(out);
    if (index == 0) write_head(sheet);
    // The end is exclusive: starts of 0, 40 and 90 make block 1 write rows 40 to 89, and the last
    // block runs to the end of the rows.
    const std::size_t end =
        index + 1 < block_starts_.size() ? block_starts_[index + 1] : rows_.size();
    for (std::size_t r = block_starts_[index]; r < end; ++r) write_row(sheet, r);
    // A sheet of one block is begun and ended by the same call. Any other block must finish its
    // own last row, since the next one is written through a different Sheet.
    if (index + 1 == block_starts_.size())
        sheet.end(filter_);
    else
        sheet.close_row();
}

}  // namespace kestrune::workbook_detail
