/*
 * Maps data rows to file rows through a sorted list of gaps, and gathers a column's distinct
 * texts.
 */
#include "readers/source_table.hpp"

#include <algorithm>

#include "text/text_numbers.hpp"

namespace kestrune {

std::size_t RowNumbers::of(std::size_t row) const {
    std::size_t skipped = 0;
    // The last gap at or before `row` holds the running total: with header row 1 and gaps (2, 1)
    // and (5, 3), data row 4 is file row 1 + 1 + 4 + 1 = 7.
    const auto after = std::upper_bound(
        gaps_.begin(), gaps_.end(), row,
        [](std::size_t r, const std::pair<std::uint32_t, std::uint32_t>& gap) {
            return r < gap.first;
        });
    if (after != gaps_.begin()) skipped = std::prev(after)->second;
    return header_row_ + 1 + row + skipped;
}

void RowNumbers::skip_before(std::size_t row, std::size_t rows) {
    const std::uint32_t before = gaps_.empty() ? 0 : gaps_.back().second;
    const auto total = static_cast<std::uint32_t>(before + rows);
    // A second gap before the same row widens the last entry, so no row is listed twice.
    if (!gaps_.empty() && gaps_.back().first == row)
        gaps_.back().second = total;
    else
        gaps_.emplace_back(static_cast<std::uint32_t>(row), total);
}

std::vector<std::string> SourceTable::distinct_values(std::string_view column) const {
    std::vector<std::string> out;
    auto col = column_index(column);
    if (!col) return out;
    text::TextNumbers seen;
    for (std::size_t r = 0; r < row_count(); ++r) {
        std::string_view v = cell(r, *col);
        if (seen.insert(v).second) out.emplace_back(v);
    }
    return out;
}

}  // namespace kestrune
