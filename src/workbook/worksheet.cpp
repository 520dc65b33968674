/*
 * Turns calls for rows and cells into worksheet XML, appended front to back to the caller's
 * buffer. The cell functions go through open_cell(), which opens a new row when the row number
 * changes and looks up the style's ready-made XML, and then append the value and the closing tags.
 * Row and column state only moves forward, so rows must come top to bottom and cells left to
 * right. Merges are collected on the way and written by end(), since they belong after the rows.
 */
#include "workbook/worksheet.hpp"

#include <cassert>
#include <charconv>
#include <cmath>

#include "error.hpp"
#include "workbook/xml_text.hpp"

namespace kestrune::workbook_detail {

namespace {

// The width Excel stores for a column `width` characters wide: the pixels
// it takes in the default font (7 pixels a character, 5 of padding), back in
// characters, in 1/256ths.
double stored_width(double width) {
    // For a width of 10 this gives 75 pixels; 75 / 7 is 10.714…, which rounded down to 1/256ths is
    // stored as 10.7109375.
    const double pixels = std::floor(width * 7 + 0.5) + 5;
    return std::floor(pixels / 7 * 256) / 256;
}

// Row 3, column 2 becomes "B3", or "$B$3" when absolute.
void append_cell_ref(std::string& out, std::size_t row, std::size_t col, bool absolute) {
    if (absolute) out += '$';
    out += column_name(col);
    if (absolute) out += '$';
    append_number(out, row);
}

}  // namespace

std::string column_name(std::size_t col) {
    std::string name;
    // The letters are digits 1 to 26 with no zero, hence the col - 1 in both places. For 28, 27 %
    // 26 = 1 gives 'B' and 27 / 26 = 1 carries over, which gives 'A' in front: "AB". Column 0
    // yields an empty name.
    for (; col > 0; col = (col - 1) / 26) name.insert(name.begin(), char('A' + (col - 1) % 26));
    return name;
}

std::string range_ref(const Range& range, bool absolute) {
    std::string ref;
    append_cell_ref(ref, range.first_row, range.first_col, absolute);
    if (range.first_row != range.last_row || range.first_col != range.last_col) {
        ref += ':';
        append_cell_ref(ref, range.last_row, range.last_col, absolute);
    }
    return ref;
}

// The style book is held by reference and must outlive the sheet.
Sheet::Sheet(StyleBook& styles, std::string name) : styles_(styles), name_(std::move(name)) {}

void Sheet::begin(const SheetHead& head) {
    std::string& out = *out_;
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"";
    out += range_ref(head.used);
    out += "\"/><sheetViews><sheetView ";
    if (head.selected) out += "tabSelected=\"1\" ";
    out += "workbookViewId=\"0\"";
    // The pane needs the first row that scrolls: with 4 frozen rows the split is 4 and the top
    // left cell below it is A5.
    if (head.frozen_rows > 0) {
        out += "><pane ySplit=\"";
        append_number(out, head.frozen_rows);
        out += "\" topLeftCell=\"A";
        append_number(out, head.frozen_rows + 1);
        out +=
            "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\"/>"
            "</sheetView>";
    } else {
        out += "/>";
    }
    out += "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    // The column list may not be empty in the file format, so it is left out when no widths are
    // given.
    if (!head.widths.empty()) {
        out += "<cols>";
        for (std::size_t c = 1; c <= head.widths.size(); ++c) {
            out += "<col min=\"";
            append_number(out, c);
            out += "\" max=\"";
            append_number(out, c);
            out += "\" width=\"";
            append_number(out, stored_width(head.widths[c - 1]));
            out += "\" customWidth=\"1\"/>";
        }
        out += "</cols>";
    }
    // Stays open for the rows until end() closes it.
    out += "<sheetData>";
}

// Leaves the row's start tag unfinished, so that row_height() can still add attributes to it; the
// first cell or close_row() completes it.
void Sheet::open_row(std::size_t row) {
    assert(row > row_ && row <= MAX_ROWS);  // rows go top to bottom
    // Must run before col_ is reset, because close_row() tells from col_ whether the previous row
    // had cells.
    close_row();
    row_ = row;
    col_ = 0;
    auto [end, ec] = std::to_chars(row_digits_, row_digits_ + sizeof row_digits_, row);
    row_digits_size_ = static_cast<std::size_t>(end - row_digits_);
    *out_ += "<row r=\"";
    out_->append(row_digits_, row_digits_size_);
    *out_ += '"';
}

void Sheet::close_row() {
    if (row_digits_size_ == 0) return;  // no row is open
    // A row is left open-tagged until its first cell or its end.
    if (col_ == 0)
        *out_ += "/>";
    else
        *out_ += "</row>";
    // Marks the row as closed, so a second call does nothing. row_ keeps its value: the next row
    // must still have a higher number, and this one cannot take further cells.
    row_digits_size_ = 0;
}

// Opens the row itself, so it can be called once per row and not after one of its cells.
void Sheet::row_height(std::size_t row, double points) {
    open_row(row);
    *out_ += " ht=\"";
    append_number(*out_, points);
    *out_ += "\" customHeight=\"1\"";
}

// Returns a reference into styles_used_, which may move when a new style is added, so use it
// before the next cell is opened.
const Sheet::CellOpenings& Sheet::open_cell(std::size_t row, std::size_t col,
                                            const Style& style) {
    if (row != row_) open_row(row);
    assert(col > col_ && col <= MAX_COLUMNS);  // cells go left to right
    std::string& out = *out_;
    // The first cell completes the row's start tag, after any height attribute.
    if (col_ == 0) out += '>';
    col_ = col;
    // Column names are built once per sheet and reused for later rows; a gap before `col` is
    // filled in as well.
    while (cell_starts_.size() < col)
        cell_starts_.push_back("<c r=\"" + column_name(cell_starts_.size() + 1));
    out += cell_starts_[col - 1];
    out.append(row_digits_, row_digits_size_);
    return openings(style);
}

const Sheet::CellOpenings& Sheet::openings(const Style& style) {
    if (last_style_ < styles_used_.size() && styles_used_[last_style_].first == style)
        return styles_used_[last_style_].second;
    // When no style matches, the loop leaves last_style_ at the old size, which is the index of
    // the entry pushed below, so the next lookup finds it at once.
    for (last_style_ = 0; last_style_ < styles_used_.size(); ++last_style_)
        if (styles_used_[last_style_].first == style) return styles_used_[last_style_].second;
    std::string attribute = "\"";
    // Record 0 is the default style, which a cell has without naming it.
    if (const std::size_t xf = styles_.xf(style); xf != 0) {
        attribute += " s=\"";
        append_number(attribute, xf);
        attribute += '"';
    }
    styles_used_.push_back({style,
                            {attribute + "/>", attribute + "><v>",
                             attribute + " t=\"inlineStr\"><is><t>",
                             attribute + " t=\"inlineStr\"><is><t xml:space=\"preserve\">"}});
    return styles_used_.back().second;
}

void Sheet::merge(std::size_t row, std::size_t first_col, std::size_t last_col) {
    merges_.push_back({row, first_col, row, last_col});
}

void Sheet::end(const std::optional<Range>& filter) {
    std::string& out = *out_;
    close_row();
    // The schema fixes the order of what follows: auto-filter, merges, page margins.
    out += "</sheetData>";
    if (filter) {
        out += "<autoFilter ref=\"";
        out += range_ref(*filter);
        out += "\"/>";
    }
    if (!merges_.empty()) {
        out += "<mergeCells count=\"";
        append_number(out, merges_.size());
        out += "\">";
        for (const Range& m : merges_) {
            out += "<mergeCell ref=\"";
            out += range_ref(m);
            out += "\"/>";
        }
        out += "</mergeCells>";
    }
    out +=
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/></worksheet>";
}

void Sheet::refuse(std::size_t row, std::size_t col, std::string_view why) const {
    throw Error("The text for cell " + column_name(col) + std::to_string(row) + " of the sheet \"" +
                name_ + "\" " + std::string(why));
}

void cell(Sheet& sheet, std::size_t row, std::size_t col, std::string_view value, const Font* font,
          const Fill* fill, const Align* align, const Border* border) {
    // A UTF-8 text never has more UTF-16 units than bytes, so the byte count settles short texts
    // without a scan. The check precedes open_cell(), so a text that is too long leaves nothing
    // behind in the buffer.
    if (value.size() > MAX_CELL_CHARACTERS && excel_length(value) > MAX_CELL_CHARACTERS)
        sheet.refuse(row, col, "is longer than the 32,767 characters a spreadsheet cell can hold.");
    const Sheet::CellOpenings& opening = sheet.open_cell(row, col, {font, fill, align, border});
    std::string& out = *sheet.out_;
    if (value.empty()) {
        out += opening.blank;
        return;
    }
    out += needs_space_preserved(value) ? opening.spaced_text : opening.text;
    // By now the cell is partly written, so after this error the buffer no longer holds usable
    // XML.
    if (!append_cell_text(out, value)) sheet.refuse(row, col, "is not valid UTF-8.");
    out += "</t></is></c>";
}

void cell(Sheet& sheet, std::size_t row, std::size_t col, double value, const Font* font,
          const Fill* fill, const Align* align, const Border* border) {
    // A number cell has no form for infinity or NaN.
    assert(std::isfinite(value));
    std::string& out = *sheet.out_;
    out += sheet.open_cell(row, col, {font, fill, align, border}).number;
    append_number(out, value);
    out += "</v></c>";
}

// The remaining cells are written blank but styled, so that fill and borders run across the whole
// merge. They follow the first cell in column order, as open_cell() demands.
void merged_cell(Sheet& sheet, std::size_t row, std::size_t first_col, std::size_t last_col,
                 std::string_view value, const Font* font, const Fill* fill, const Align* align,
                 const Border* border) {
    cell(sheet, row, first_col, value, font, fill, align, border);
    for (std::size_t col = first_col + 1; col <= last_col; ++col)
        cell(sheet, row, col, std::string_view{}, font, fill, align, border);
    sheet.merge(row, first_col, last_col);
}

}  // namespace kestrune::workbook_detail
