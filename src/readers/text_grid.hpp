#pragma once
// A table of texts under unique column names, built row by row.
//
// Cells live in one text arena with an end offset per cell, row-major, so a
// million-row register costs its text plus four bytes a cell instead of a
// heap string per cell. Copies share the cells (a changed copy takes its own),
// so whatever reads a loaded table can keep it alive for the price of a
// pointer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrune {

class TextGrid {
  public:
    TextGrid() = default;
    // `columns` must be unique.
    explicit TextGrid(std::vector<std::string> columns);
    // The rows already laid out: `ends` holds each cell's end offset in
    // `arena`, row after row, column_count() cells a row.
    TextGrid(std::vector<std::string> columns, std::string arena, std::vector<std::uint32_t> ends);

    const std::vector<std::string>& columns() const { return columns_; }
    std::size_t column_count() const { return columns_.size(); }
    std::size_t row_count() const {
        return column_count() == 0 || !cells_ ? 0 : cells_->ends.size() / column_count();
    }

    bool has_column(std::string_view name) const { return column_index(name).has_value(); }
    std::optional<std::size_t> column_index(std::string_view name) const;

    // The cell of row `row` (0-based) in column `col`.
    std::string_view cell(std::size_t row, std::size_t col) const {
        const std::size_t i = row * columns_.size() + col;
        const std::vector<std::uint32_t>& ends = cells_->ends;
        const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(cells_->arena).substr(begin, ends[i] - begin);
    }
    // The cell under `column`; empty text when `column` is not a column.
    std::string_view cell(std::size_t row, std::string_view column) const;

    // Appends a row; a row with fewer cells than columns is filled up
    // with empty texts. More cells than columns is a caller error.
    void append_row(std::span<const std::string_view> cells);

    // Cell-by-cell building for streaming readers: push up to column_count()
    // cells, then end_row() fills the rest with empty texts.
    // Throws kestrune::Error past MAX_TEXT_BYTES.
    void push_cell(std::string_view text) {
        Cells& cells = writable();
        cells.arena.append(text);
        if (cells.arena.size() > MAX_TEXT_BYTES) refuse_too_much_text();
        cells.ends.push_back(static_cast<std::uint32_t>(cells.arena.size()));
        ++in_row_;
    }
    void end_row();

    // The most text the four-byte offsets can place; readers cap below it.
    static constexpr std::uint64_t MAX_TEXT_BYTES = UINT32_MAX;

    // Bytes held by the cells, for the readers' size caps.
    std::size_t text_bytes() const { return cells_ ? cells_->arena.size() : 0; }
    void reserve(std::size_t cells, std::size_t text_bytes);

  private:
    struct Cells {
        std::string arena;
        std::vector<std::uint32_t> ends;
    };

    [[noreturn]] static void refuse_too_much_text();
    // The cells to change: this grid's own, copied first when shared.
    Cells& writable() {
        if (!cells_ || cells_.use_count() != 1) take_own_cells();
        return *cells_;
    }
    void take_own_cells();

    std::vector<std::string> columns_;
    std::unordered_map<std::string, std::size_t> index_;
    // Null only in a grid moved from, which holds no rows.
    std::shared_ptr<Cells> cells_ = std::make_shared<Cells>();
    std::size_t in_row_ = 0;
};

}  // namespace kestrune
