/*
 * Holds a table's texts in one arena with an end offset for each cell, row after row, and finds
 * columns by name through an index. A row is filled cell by cell and closed by end_row.
 */
#include "readers/text_grid.hpp"

#include <cassert>

#include "error.hpp"
#include "readers/refusals.hpp"

namespace kestrune {

TextGrid::TextGrid(std::vector<std::string> columns) : columns_(std::move(columns)) {
    index_.reserve(columns_.size());
    // emplace keeps the first of two equal names, which leaves the index smaller than the columns
    // and trips the assert.
    for (std::size_t i = 0; i < columns_.size(); ++i) index_.emplace(columns_[i], i);
    assert(index_.size() == columns_.size() && "column names must be unique");
}

TextGrid::TextGrid(std::vector<std::string> columns, std::string arena,
                   std::vector<std::uint32_t> ends)
    : TextGrid(std::move(columns)) {
    assert(column_count() > 0 && ends.size() % column_count() == 0);
    assert(ends.empty() || ends.back() == arena.size());
    cells_->arena = std::move(arena);
    cells_->ends = std::move(ends);
}

std::optional<std::size_t> TextGrid::column_index(std::string_view name) const {
    auto it = index_.find(std::string(name));
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

std::string_view TextGrid::cell(std::size_t row, std::string_view column) const {
    auto col = column_index(column);
    // An unknown column reads as empty text, just like an empty cell.
    return col ? cell(row, *col) : std::string_view{};
}

void TextGrid::append_row(std::span<const std::string_view> cells) {
    assert(cells.size() <= columns_.size());
    for (std::string_view c : cells) push_cell(c);
    end_row();
}

void TextGrid::refuse_too_much_text() {
    throw Error(too_much_text_message("table", MAX_TEXT_BYTES));
}

void TextGrid::end_row() {
    assert(in_row_ <= columns_.size());
    Cells& cells = writable();
    // An end equal to the one before it means an empty cell: with 4 columns and 2 cells pushed,
    // two such ends fill the row.
    for (; in_row_ < columns_.size(); ++in_row_)
        cells.ends.push_back(static_cast<std::uint32_t>(cells.arena.size()));
    in_row_ = 0;
}

void TextGrid::reserve(std::size_t cells, std::size_t text_bytes) {
    Cells& own = writable();
    own.ends.reserve(cells);
    own.arena.reserve(text_bytes);
}

void TextGrid::take_own_cells() {
    // Copies the cells, so that another holder of the same pointer keeps its own unchanged; a null
    // pointer gets new, empty cells.
    cells_ = cells_ ? std::make_shared<Cells>(*cells_) : std::make_shared<Cells>();
}

}  // namespace kestrune
