/*
 * Collects a sheet's cells in any order and turns them into a table with named columns. Each text
 * is appended to one shared arena, and a small entry records its position, offset and length,
 * while the used rows and columns are tracked along the way. Building sorts the entries only if
 * they came out of order, then walks them once, first for the names and then for the data rows.
 */
#include "conversion/sheet_builder.hpp"

#include <algorithm>

#include "conversion/column_names.hpp"
#include "error.hpp"

namespace kestrune {

std::string cell_reference(std::uint64_t row, std::uint64_t col) {
    std::string letters;
    // Column letters count in base 26 without a zero digit, hence the n - 1. Column 27 starts at n
    // = 28, which gives 'B', then n = 1 gives 'A': "AB".
    for (std::uint64_t n = col + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row + 1);
}

// Entries store arena offsets and sizes in 32 bits, so the text cap may not exceed UINT32_MAX
// whatever the caller asks for.
SheetTableBuilder::SheetTableBuilder(std::uint64_t max_cells, std::uint64_t max_text_bytes)
    : max_cells_(max_cells), max_text_bytes_(std::min<std::uint64_t>(max_text_bytes, UINT32_MAX)) {}

void SheetTableBuilder::set_cell(std::uint64_t row, std::uint64_t col, std::string_view text) {
    if (row >= SHEET_MAX_ROWS || col >= SHEET_MAX_COLUMNS) {
        throw Error("The sheet has a cell at " + cell_reference(row, col) +
                    ", beyond the last cell an Excel sheet can hold (XFD1048576). The file is "
                    "damaged or was not made by a spreadsheet program.");
    }
    // Tested after the position check, so even an empty cell beyond the sheet's limits is an
    // error.
    if (text.empty()) return;
    if (arena_.size() + text.size() > max_text_bytes_) {
        throw Error("The sheet holds more than " + std::to_string(max_text_bytes_ >> 20) +
                    " MB of text, more than this program can hold. Split the file into smaller "
                    "parts.");
    }
    const auto r = static_cast<std::uint32_t>(row);
    const auto c = static_cast<std::uint32_t>(col);
    if (!entries_.empty()) {
        const Entry& last = entries_.back();
        // A repeated position also counts as out of order.
        if (r < last.row || (r == last.row && c <= last.col)) in_order_ = false;
    }
    first_row_ = std::min(first_row_, r);
    last_row_ = std::max(last_row_, r);
    last_col_ = std::max(last_col_, c);
    // Every kept cell is a cell of the table, so the table's span can be
    // checked as the cells come, before memory runs out.
    if (entries_.size() >= max_cells_) {
        check_cell_count(last_row_ - first_row_ + 1, last_col_ + 1, max_cells_);
        // Only a cell set over and over gets here.
        throw Error("The sheet sets more than " + std::to_string(max_cells_) +
                    " cell values, more than this program can hold. The file may be damaged.");
    }
    entries_.push_back(
        {r, c, static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint32_t>(text.size())});
    arena_.append(text);
}

SourceTable SheetTableBuilder::build() {
    if (entries_.empty()) return SourceTable{};
    const std::uint64_t columns = std::uint64_t{last_col_} + 1;
    check_cell_count(last_row_ - first_row_ + 1, columns, max_cells_);
    if (!in_order_) {
        // The sort must be stable: values for the same cell stay in the order they were set, and
        // next_cell relies on that to keep the last.
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
    }

    auto it = entries_.begin();
    // Of several values for one cell, the last one set is kept.
    auto next_cell = [&]() -> const Entry& {
        const Entry* e = &*it++;
        while (it != entries_.end() && it->row == e->row && it->col == e->col) e = &*it++;
        return *e;
    };

    std::vector<std::string> header(columns);
    while (it != entries_.end() && it->row == first_row_) {
        const Entry& e = next_cell();
        header[e.col] = text_of(e);
    }
    SourceTable table(make_column_names(std::move(header)));
    table.reserve((last_row_ - first_row_) * columns, arena_.size());
    // A row without any value between the first and last used rows still becomes a data row.
    for (std::uint32_t row = first_row_ + 1; row <= last_row_; ++row) {
        std::uint32_t col = 0;
        while (it != entries_.end() && it->row == row) {
            const Entry& e = next_cell();
            // Fills the gap before this value: with values in columns 0 and 3 only, two empty
            // cells are pushed for 1 and 2.
            for (; col < e.col; ++col) table.push_cell({});
            table.push_cell(text_of(e));
            ++col;
        }
        table.end_row();
    }
    return table;
}

}  // namespace kestrune
