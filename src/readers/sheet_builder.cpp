/*
 * Collects cell texts with their positions and turns them into one table with a header row. Cells
 * arriving in sheet order are laid out at once as the table will hold them; a cell out of order,
 * or a layout past the cell cap, moves everything to lists of positioned entries, which are sorted
 * at the end if need be. Builders filled separately can be joined, the later cells being appended
 * to the earlier. Extent, counts and caps are kept up as cells come in, so an oversized sheet can
 * be refused during reading. Building may move the text out, so it comes last.
 */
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

// parts_ starts with one empty part and is never left empty between calls, since put() and
// append() use parts_.back() without a check.
SheetTableBuilder::SheetTableBuilder(const ReadLimits& limits)
    : max_cells_(limits.max_cells),
      max_text_bytes_(std::min(limits.max_text_bytes, TextGrid::MAX_TEXT_BYTES)),
      progress_(limits.progress),
      parts_(1) {}

// Throws if the additions would pass a cap; reaching a cap exactly is allowed. Changes nothing, so
// callers add to cells_ and text_bytes_ themselves afterwards.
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

// Keeps two things apart: the position set last, against which order is judged, and the greatest
// row and column so far, which give the table's extent. Order means strictly after: A2 following
// B2 breaks it, and so does B2 set twice, because the laid-out form cannot replace a text. Once
// false, in_order_ is not set back here.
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
    // Checked before the empty text is dropped and before the casts to 32 bits, so even an empty
    // cell out there is refused and no large index is cut down to a valid one.
    if (row >= SHEET_MAX_ROWS || col >= SHEET_MAX_COLUMNS)
        refuse_cell_beyond_sheet(cell_reference(row, col));
    if (text.empty()) return;
    // A data row (the header row is no data) counts when its first value comes.
    if (row > 0 && (!has_last_ || row != last_set_row_)) advance(progress_);
    put(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col), text);
}

void SheetTableBuilder::put(std::uint32_t row, std::uint32_t col, std::string_view text) {
    // Comes before check_caps(), which reports the table's span from last_row_ and last_col_ and
    // so needs this cell included.
    note_position(row, col);
    check_caps(1, text.size());
    ++cells_;
    text_bytes_ += text.size();
    // Laid out, a row holds its empty cells before a value too; a sheet of
    // sparse far-out cells would then hold more than a table may.
    if (laid_out_ && (!in_order_ || rows_.ends.size() + col + 1 > max_cells_)) to_parts();
    if (!laid_out_) {
        Part& part = parts_.back();
        // `begin` is the arena's size before the text is appended, so this entry must be made
        // first.
        part.entries.push_back({row, col, static_cast<std::uint32_t>(part.arena.size()),
                                static_cast<std::uint32_t>(text.size())});
        part.arena.append(text);
        return;
    }
    // Trace: row_ends is [3] with `first` 0, and C3 (row 2, column 2) comes. The loop opens rows 1
    // and 2, giving [3, 3, 3]; the row begins at cell 3, two empty cells bring `ends` to 5, the
    // text makes it 6, and row_ends becomes [3, 3, 6].
    if (rows_.row_ends.empty()) rows_.first = row;
    while (rows_.first + rows_.row_ends.size() <= row) rows_.row_ends.push_back(rows_.ends.size());
    const std::size_t row_begin = rows_.row_begin(rows_.row_ends.size() - 1);
    // An empty cell ends where the text before it ends, so filling a gap costs an offset but no
    // text.
    const auto arena_end = static_cast<std::uint32_t>(rows_.arena.size());
    while (rows_.ends.size() - row_begin < col) rows_.ends.push_back(arena_end);
    rows_.arena.append(text);
    rows_.ends.push_back(static_cast<std::uint32_t>(rows_.arena.size()));
    rows_.row_ends.back() = static_cast<std::uint32_t>(rows_.ends.size());
}

// Rebuilds an entry for each laid-out value from its place in the rows, leaving out the empty
// filler cells, which were never counted in cells_. Entries come out in sheet order, so if only
// the cell cap forced the move, in_order_ stays true and build() need not sort.
void SheetTableBuilder::to_parts() {
    Part part;
    for (std::size_t k = 0; k < rows_.row_ends.size(); ++k) {
        const std::size_t begin = rows_.row_begin(k);
        for (std::size_t cell = begin; cell < rows_.row_ends[k]; ++cell) {
            const std::string_view text = rows_.text_of(cell);
            if (text.empty()) continue;
            part.entries.push_back({static_cast<std::uint32_t>(rows_.first + k),
                                    static_cast<std::uint32_t>(cell - begin),
                                    static_cast<std::uint32_t>(text.data() - rows_.arena.data()),
                                    static_cast<std::uint32_t>(text.size())});
        }
    }
    // The arena moves over whole, so the offsets just computed from it still hold.
    part.arena = std::move(rows_.arena);
    rows_ = Rows{};
    parts_.clear();
    parts_.push_back(std::move(part));
    laid_out_ = false;
}

// Joins rows that `later` laid out, in bulk where possible and cell by cell where rows overlap or
// the laid-out form cannot go on. The cells go through put() and not set_cell(), as their own
// builder has already checked their bounds and counted their rows.
void SheetTableBuilder::append_rows(const SheetTableBuilder& later) {
    const Rows& rows = later.rows_;
    auto put_row = [&](std::size_t k) {
        const std::size_t begin = rows.row_begin(k);
        for (std::size_t cell = begin; cell < rows.row_ends[k]; ++cell) {
            const std::string_view text = rows.text_of(cell);
            if (!text.empty())
                put(static_cast<std::uint32_t>(rows.first + k),
                    static_cast<std::uint32_t>(cell - begin), text);
        }
    };
    // A row cut between the two builders is joined cell by cell.
    std::size_t k = 0;
    // This may itself switch the builder to parts, when the shared row's cells do not follow the
    // last one set; laid_out_ is therefore tested only afterwards.
    if (has_last_ && rows.first <= last_set_row_) put_row(k++);
    if (k == rows.row_ends.size()) return;

    // The rest is taken whole when it stays in order and under the cap.
    const std::size_t first_cell = rows.row_begin(k);
    // The text before this byte belongs to the row already joined above and must not be copied
    // again.
    const std::uint32_t first_byte = first_cell == 0 ? 0 : rows.ends[first_cell - 1];
    if (!laid_out_ || (has_last_ && rows.first + k <= last_set_row_) ||
        rows_.ends.size() + rows.ends.size() - first_cell > max_cells_) {
        for (; k < rows.row_ends.size(); ++k) put_row(k);
        return;
    }
    // `ends` also covers filler cells, while cells_ counts values only, so the texts are looked at
    // one by one.
    std::uint64_t cells = 0;
    for (std::size_t cell = first_cell; cell < rows.ends.size(); ++cell)
        cells += rows.text_of(cell).empty() ? 0 : 1;
    // Only the text cap can trip here: the cells of both builders, filler included, were just
    // found to fit under max_cells_.
    check_caps(cells, rows.arena.size() - first_byte);
    const std::size_t last = rows.row_ends.size() - 1;
    // The last row laid out always ends in a value, so its width less one is that value's column.
    note_position(static_cast<std::uint32_t>(rows.first + last),
                  static_cast<std::uint32_t>(rows.row_ends[last] - rows.row_begin(last) - 1));
    // An earlier row of `later` may be wider than its last one, so the extent is taken from
    // `later` as well.
    last_row_ = std::max(last_row_, later.last_row_);
    last_col_ = std::max(last_col_, later.last_col_);
    cells_ += cells;
    text_bytes_ += rows.arena.size() - first_byte;

    if (rows_.row_ends.empty()) rows_.first = static_cast<std::uint32_t>(rows.first + k);
    // Empty rows between the two builders' rows are opened here, so a row's index keeps matching
    // its distance from `first`.
    while (rows_.first + rows_.row_ends.size() < rows.first + k)
        rows_.row_ends.push_back(static_cast<std::uint32_t>(rows_.ends.size()));
    // Offsets move by the difference between the old and new place: with 12 bytes held and
    // first_byte 5 the shift is 7, so a text ending at 9 in `later` ends at 16 here.
    const auto shift = static_cast<std::uint32_t>(rows_.arena.size() - first_byte);
    const auto cell_shift = static_cast<std::uint32_t>(rows_.ends.size() - first_cell);
    rows_.arena.append(rows.arena, first_byte);
    for (std::size_t cell = first_cell; cell < rows.ends.size(); ++cell)
        rows_.ends.push_back(rows.ends[cell] + shift);
    for (; k < rows.row_ends.size(); ++k) rows_.row_ends.push_back(rows.row_ends[k] + cell_shift);
}

// Leaves `later` empty and usable again. Its parts are moved over whole, each with its own arena,
// so their offsets need no change.
void SheetTableBuilder::append(SheetTableBuilder&& later) {
    if (later.cells_ == 0) return;
    if (later.laid_out_) {
        append_rows(later);
        later = SheetTableBuilder({max_cells_, max_text_bytes_});
        return;
    }
    // The cells already here must be in parts too, since one builder holds all its cells in one
    // form.
    if (laid_out_) to_parts();
    const bool later_in_order = later.in_order_;
    for (Part& part : later.parts_) {
        if (part.entries.empty()) continue;
        const Entry& first = part.entries.front();
        const Entry& last = part.entries.back();
        // Only the join is tested for order here, the part's first cell against the last one set
        // before; order inside the parts is known from later_in_order.
        note_position(first.row, first.col);
        last_row_ = std::max(last_row_, later.last_row_);
        last_col_ = std::max(last_col_, later.last_col_);
        check_caps(part.entries.size(), part.arena.size());
        cells_ += part.entries.size();
        text_bytes_ += part.arena.size();
        // The next part, or the next cell set, has to follow this part's last cell.
        last_set_row_ = last.row;
        last_set_col_ = last.col;
        // Drops the empty starting part, so that the last part is the one later cells are added
        // to.
        if (parts_.back().entries.empty()) parts_.pop_back();
        parts_.push_back(std::move(part));
    }
    in_order_ = in_order_ && later_in_order;
    later = SheetTableBuilder({max_cells_, max_text_bytes_});
}

// Offsets count from each part's own arena, so they are shifted by the text already gathered: a
// part appended after 100 bytes has its entry at 4 moved to 104.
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

// Takes a 1-based row, with 0 treated as 1, and gives an empty table when no value was set. Cells
// in parts are walked in order twice, once for the first rows and once for the table.
SourceTable SheetTableBuilder::build(std::size_t header_row) {
    const std::uint32_t header =
        static_cast<std::uint32_t>(std::max<std::size_t>(header_row, 1) - 1);
    if (cells_ == 0) return SourceTable{};
    if (laid_out_) return build_from_rows(header);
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
    // Gives the cell under the cursor and moves past it, skipping earlier values of the same cell.
    // Looking within one part is enough, as duplicates make the builder sort and sorting leaves a
    // single part. The view points into parts_, which stays unchanged while it is used.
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
    // No value lies at or below the header row. Leaving here also keeps `last_row_ - header` below
    // from wrapping around.
    if (header > last_row_) {
        SourceTable empty;
        empty.set_first_rows(std::move(first_rows));
        return empty;
    }
    // A title in H1 above a table that ends in column D would otherwise give eight columns where
    // four are meant.
    if (header > 0) {
        last_col = 0;
        for (const Part& p : parts_)
            for (const Entry& e : p.entries)
                if (e.row >= header) last_col = std::max(last_col, e.col);
    }
    const std::uint64_t columns = std::uint64_t{last_col} + 1;
    // The caps so far counted values, not the full rectangle: values in A1 and XFD1048576 alone
    // would span 17,179,869,184 cells.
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
    // Each row is pushed up to its last value, with empty cells for the gaps; a row without values
    // still gets its end_row(), so the rows below keep their distance from the header.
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

// Builds the same shape from laid-out rows, reusing their text and working out only the offsets
// anew. It empties rows_ on the way, so the builder cannot be built from again.
SourceTable SheetTableBuilder::build_from_rows(std::uint32_t header) {
    const std::size_t laid_out_rows = rows_.row_ends.size();
    auto width = [&](std::size_t k) { return rows_.row_ends[k] - rows_.row_begin(k); };
    auto row_texts = [&](std::size_t k) {
        std::vector<std::string> texts;
        for (std::size_t cell = rows_.row_begin(k); cell < rows_.row_ends[k]; ++cell)
            texts.emplace_back(rows_.text_of(cell));
        return texts;
    };

    // The sheet's first rows as read, whichever row holds the header.
    SourceTable::Rows first_rows;
    for (std::size_t k = 0; k < laid_out_rows && rows_.first + k < MAX_HEADER_ROW; ++k) {
        if (width(k) == 0) continue;
        first_rows.resize(rows_.first + k + 1);
        first_rows[rows_.first + k] = row_texts(k);
    }
    if (header > last_row_) {
        SourceTable empty;
        empty.set_first_rows(std::move(first_rows));
        return empty;
    }

    // Rows above the header are left out, and so is their width.
    const std::size_t header_k = header < rows_.first ? 0 : header - rows_.first;
    std::size_t columns = 1;
    for (std::size_t k = header_k; k < laid_out_rows; ++k) columns = std::max(columns, width(k));
    check_cell_count(std::uint64_t{last_row_} - header + 1, columns, max_cells_);
    std::vector<std::string> names(columns);
    if (header >= rows_.first) {
        std::vector<std::string> texts = row_texts(header_k);
        std::move(texts.begin(), texts.end(), names.begin());
    }

    // The data rows' cells: every row as wide as the table, the text from
    // the first data row on, which is already in the table's order.
    const std::size_t data_k = header + 1 < rows_.first ? 0 : header + 1 - rows_.first;
    const std::size_t first_cell = data_k < laid_out_rows ? rows_.row_begin(data_k) : 0;
    // Trace: header "id", "qty" and one data row "7" give the arena "idqty7" and ends 2, 5, 6.
    // `dropped` is 5, the data row's ends become 1 and, for its missing second cell, 1 again, and
    // the arena is cut to "7".
    const std::uint32_t dropped = first_cell == 0 ? 0 : rows_.ends[first_cell - 1];
    std::vector<std::uint32_t> ends;
    ends.reserve(std::size_t{last_row_ - header} * columns);
    // Empty rows between the header and the first row laid out; their ends are 0, as no text comes
    // before them.
    for (std::uint32_t row = header + 1; row < rows_.first; ++row) ends.resize(ends.size() + columns);
    for (std::size_t k = data_k; k < laid_out_rows; ++k) {
        // A cell past the row's width repeats the end before it and so reads as empty.
        std::uint32_t end = ends.empty() ? 0 : ends.back();
        const std::size_t begin = rows_.row_begin(k);
        for (std::size_t c = 0; c < columns; ++c) {
            if (c < width(k)) end = rows_.ends[begin + c] - dropped;
            ends.push_back(end);
        }
    }
    std::string arena = std::move(rows_.arena);
    // The offsets above were already lowered by `dropped`, so exactly that many bytes must go from
    // the front.
    if (data_k < laid_out_rows)
        arena.erase(0, dropped);
    else
        arena.clear();
    rows_ = Rows{};
    SourceTable table(make_column_names(std::move(names)), std::move(arena), std::move(ends));
    table.set_first_rows(std::move(first_rows));
    return table;
}

}  // namespace kestrune
