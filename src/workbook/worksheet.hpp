#pragma once
// A worksheet's XML, written front to back, and `cell`, the one way a styled
// cell is written. Internal to the workbook module.
//
// A sheet is written in order: begin() (everything before the rows), then
// rows top to bottom with their cells left to right, then end(). The XML
// goes to a buffer the caller hands over and may swap between calls, so a
// sheet of any length can be produced in pieces of a few kilobytes. A
// block of a sheet's rows may also be written by a Sheet of its own, without
// begin() or end(), so that blocks can be written side by side.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet_limits.hpp"
#include "workbook/styles.hpp"

namespace kestrune::workbook_detail {

// The limits of a sheet.
inline constexpr std::size_t MAX_ROWS = SHEET_MAX_ROWS;
inline constexpr std::size_t MAX_COLUMNS = SHEET_MAX_COLUMNS;
inline constexpr std::size_t MAX_CELL_CHARACTERS = SHEET_MAX_CELL_CHARACTERS;

// A block of cells, rows and columns counted from 1.
struct Range {
    std::size_t first_row, first_col, last_row, last_col;
};

// "A", "Z", "AA", … for column 1, 26, 27, …
std::string column_name(std::size_t col);

// "A1:L4" (or "$A$1:$L$4"); a single cell is named alone: "A1".
std::string range_ref(const Range& range, bool absolute = false);

// What precedes the rows.
struct SheetHead {
    Range used;                  // the <dimension>
    std::size_t frozen_rows;     // rows that stay in view when scrolling
    std::vector<double> widths;  // character widths of columns A, B, …; others keep the default
    bool selected;               // the sheet shown when the file is opened
};

class Sheet {
  public:
    Sheet(StyleBook& styles, std::string name);

    const std::string& name() const { return name_; }

    // Where the XML goes from now on.
    void write_to(std::string& out) { out_ = &out; }

    void begin(const SheetHead& head);

    // Starts sheet row `row` with a height of `points` (before its cells).
    void row_height(std::size_t row, double points);

    // Merges columns first_col..last_col of `row`, listed at the end.
    void merge(std::size_t row, std::size_t first_col, std::size_t last_col);

    // Ends the open row: the last call for a block of rows without end().
    void close_row();

    // Ends the rows and the sheet, with an auto-filter over `filter` if given.
    void end(const std::optional<Range>& filter);

  private:
    friend void cell(Sheet&, std::size_t, std::size_t, std::string_view, const Font*, const Fill*,
                     const Align*, const Border*);
    friend void cell(Sheet&, std::size_t, std::size_t, double, const Font*, const Fill*,
                     const Align*, const Border*);

    // What follows a cell's reference up to its value, for each kind of
    // cell: `"` closing the reference, ` s="…"` naming the style's record,
    // then the cell's type and the tags before its value (or the cell's end).
    struct CellOpenings {
        std::string blank, number, text, spaced_text;
    };
    // Writes `<c r="…`, opening the cell's row when it is a new one, and
    // returns what the cell's style puts after it.
    const CellOpenings& open_cell(std::size_t row, std::size_t col, const Style& style);
    void open_row(std::size_t row);
    const CellOpenings& openings(const Style& style);
    [[noreturn]] void refuse(std::size_t row, std::size_t col, std::string_view why) const;

    StyleBook& styles_;
    std::string name_;
    std::string* out_ = nullptr;
    std::size_t row_ = 0;  // the open row, 0 before the first
    std::size_t col_ = 0;  // the last cell's column in it
    char row_digits_[12];  // row_ as text, for the cell references
    std::size_t row_digits_size_ = 0;
    std::vector<std::string> cell_starts_;  // `<c r="A`, `<c r="B`, … by column
    std::vector<Range> merges_;
    // The styles this sheet has used, with their openings: a sheet uses a
    // few over and over, most often the one it used last.
    std::vector<std::pair<Style, CellOpenings>> styles_used_;
    std::size_t last_style_ = 0;
};

// Writes one cell, row and column counted from 1, with the attributes that
// are given. A text is always stored as a string cell, never as a number or a
// formula; an empty text leaves a blank cell that still carries the style.
// Throws kestrune::Error when a text is longer than a cell holds or is not
// UTF-8.
void cell(Sheet& sheet, std::size_t row, std::size_t col, std::string_view value = {},
          const Font* font = nullptr, const Fill* fill = nullptr, const Align* align = nullptr,
          const Border* border = nullptr);
void cell(Sheet& sheet, std::size_t row, std::size_t col, double value, const Font* font = nullptr,
          const Fill* fill = nullptr, const Align* align = nullptr, const Border* border = nullptr);

// Merges columns first_col..last_col of one row and writes `value` into the
// first of them; every cell of the merge carries the given attributes.
void merged_cell(Sheet& sheet, std::size_t row, std::size_t first_col, std::size_t last_col,
                 std::string_view value, const Font* font = nullptr, const Fill* fill = nullptr,
                 const Align* align = nullptr, const Border* border = nullptr);

}  // namespace kestrune::workbook_detail
