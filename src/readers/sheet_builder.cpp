#include "readers/sheet_builder.hpp"

#include <algorithm>

#include "error.hpp"
#include "readers/column_names.hpp"
#include "readers/refusals.hpp"
#include "text/column_letters.hpp"

namespace kestrune {

std::string cell_reference(std::uint64_t row, std::uint64_t col) {
    return text::column_letters(col) + std::to_string(row + 1);
}

void refuse_cell_beyond_sheet(std::string_view reference) {
    throw Error("The sheet has a cell at " + std::string(reference) +
                ", beyond the last cell an Excel sheet can hold (XFD1048576). The file is "
                "damaged or was not made by a spreadsheet program.");
}

SheetTableBuilder::SheetTableBuilder(const ReadLimits& limits)
    : max_cells_(limits.max_cells),
      max_text_bytes_(std::min(limits.max_text_bytes, TextGrid::MAX_TEXT_BYTES)),
      progress_(limits.progress),
      parts_(1) {}

void SheetTableBuilder::check_caps(std::uint64_t more_cells, std::uint64_t more_text) const {
    if (text_bytes_ + more_text > max_text_bytes_) {
        throw Error(too_much_text_message("sheet", max_text_bytes_));
    }
    // Every kept cell is a cell of the table, so the table's span can be
    // checked as the cells come, before memory runs out.
    if (cells_ + more_cells > max_cells_) {
        check_cell_count(std::uint64_t{last_row_} + 1, std::uint64_t{last_col_} + 1, max_cells_);
        // Only a cell set over and over gets here.
        throw Error("The sheet sets more than " + std::to_string(max_cells_) +
                    " cell values, more than this program can hold. The file may be damaged.");
    }
}

void SheetTableBuilder::note_position(std::uint32_t row, std::uint32_t col) {
    if (has_last_ && (row < last_set_row_ || (row == last_set_row_ && col <= last_set_col_)))
        in_order_ = false;
    has_last_ = true;
    last_set_row_ = row;
    last_set_col_ = col;
    last_row_ = std::max(last_row_, row);
    last_col_ = std::max(last_col_, col);
}

void SheetTableBuilder::set_cell(std::uint64_t row, std::uint64_t col, std::string_view text) {
    if (row >= SHEET_MAX_ROWS || col >= SHEET_MAX_COLUMNS)
        refuse_cell_beyond_sheet(cell_reference(row, col));
    if (text.empty()) return;
    // A data row (the header row is no data) counts when its first value comes.
    if (row > 0 && (!has_last_ || row != last_set_row_)) advance(progress_);
    note_position(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col));
    check_caps(1, text.size());
    Part& part = parts_.back();
    part.entries.push_back({last_set_row_, last_set_col_,
                            static_cast<std::uint32_t>(part.arena.size()),
                            static_cast<std::uint32_t>(text.size())});
    part.arena.append(text);
    ++cells_;
    text_bytes_ += text.size();
}

void SheetTableBuilder::append(SheetTableBuilder&& later) {
    if (later.cells_ == 0) return;
    const bool later_in_order = later.in_order_;
    for (Part& part : later.parts_) {
        if (part.entries.empty()) continue;
        const Entry& first = part.entries.front();
        const Entry& last = part.entries.back();
        note_position(first.row, first.col);
        last_row_ = std::max(last_row_, later.last_row_);
        last_col_ = std::max(last_col_, later.last_col_);
        check_caps(part.entries.size(), part.arena.size());
        cells_ += part.entries.size();
        text_bytes_ += part.arena.size();
        last_set_row_ = last.row;
        last_set_col_ = last.col;
        if (parts_.back().entries.empty()) parts_.pop_back();
        parts_.push_back(std::move(part));
    }
    in_order_ = in_order_ && later_in_order;
    later = SheetTableBuilder({max_cells_, max_text_bytes_});
}

void SheetTableBuilder::sort_cells() {
    Part all;
    all.arena.reserve(text_bytes_);
    all.entries.reserve(cells_);
    for (const Part& part : parts_) {
        const auto shift = static_cast<std::uint32_t>(all.arena.size());
        all.arena.append(part.arena);
        for (Entry e : part.entries) {
            e.begin += shift;
            all.entries.push_back(e);
        }
    }
    // Stable, so of several values for one cell the last one set stays last.
    std::stable_sort(all.entries.begin(), all.entries.end(), [](const Entry& a, const Entry& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    parts_.clear();
    parts_.push_back(std::move(all));
}

SourceTable SheetTableBuilder::build(std::size_t header_row) {
    const std::uint32_t header =
        static_cast<std::uint32_t>(std::max<std::size_t>(header_row, 1) - 1);
    if (cells_ == 0) return SourceTable{};
    if (!in_order_) sort_cells();

    // A cursor over the cells of all parts in order; of several values for
    // one cell (only possible after sorting) the last one set is kept.
    std::size_t part = 0;
    std::size_t index = 0;
    auto skip_empty_parts = [&] {
        while (part < parts_.size() && index == parts_[part].entries.size()) ++part, index = 0;
    };
    auto rewind = [&] {
        part = 0;
        index = 0;
        skip_empty_parts();
    };
    auto at_row = [&](std::uint32_t row) {
        return part < parts_.size() && parts_[part].entries[index].row == row;
    };
    auto before_row = [&](std::uint32_t row) {
        return part < parts_.size() && parts_[part].entries[index].row < row;
    };
    auto next_cell = [&]() -> std::pair<std::uint32_t, std::string_view> {
        const Part& p = parts_[part];
        const Entry* e = &p.entries[index++];
        while (index < p.entries.size() && p.entries[index].row == e->row &&
               p.entries[index].col == e->col)
            e = &p.entries[index++];
        skip_empty_parts();
        return {e->col, p.text_of(*e)};
    };

    // The sheet's first rows as read, whichever row holds the header.
    SourceTable::Rows first_rows;
    rewind();
    while (before_row(static_cast<std::uint32_t>(MAX_HEADER_ROW))) {
        const std::uint32_t row = parts_[part].entries[index].row;
        auto [col, text] = next_cell();
        first_rows.resize(row + 1);
        first_rows[row].resize(std::max<std::size_t>(first_rows[row].size(), col + 1));
        first_rows[row][col] = text;
    }

    // Rows above the header are left out, and so is their width.
    std::uint32_t last_col = last_col_;
    if (header > last_row_) {
        SourceTable empty;
        empty.set_first_rows(std::move(first_rows));
        return empty;
    }
    if (header > 0) {
        last_col = 0;
        for (const Part& p : parts_)
            for (const Entry& e : p.entries)
                if (e.row >= header) last_col = std::max(last_col, e.col);
    }
    const std::uint64_t columns = std::uint64_t{last_col} + 1;
    check_cell_count(std::uint64_t{last_row_} - header + 1, columns, max_cells_);

    rewind();
    while (before_row(header)) next_cell();
    std::vector<std::string> names(columns);
    while (at_row(header)) {
        auto [col, text] = next_cell();
        names[col] = text;
    }
    SourceTable table(make_column_names(std::move(names)));
    table.reserve(std::uint64_t{last_row_ - header} * columns, text_bytes_);
    for (std::uint32_t row = header + 1; row <= last_row_; ++row) {
        std::uint32_t col = 0;
        while (at_row(row)) {
            auto [cell_col, text] = next_cell();
            for (; col < cell_col; ++col) table.push_cell({});
            table.push_cell(text);
            ++col;
        }
        table.end_row();
    }
    table.set_first_rows(std::move(first_rows));
    // Empty rows are data rows here, so the rows follow the header one by one.
    table.set_row_numbers(RowNumbers(header + 1));
    return table;
}

}  // namespace kestrune
