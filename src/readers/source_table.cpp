/*
 * Lists one column's distinct texts in a single pass, copying a text when a hash set first sees
 * it; an unknown column gives an empty list.
 */
#include "readers/source_table.hpp"

#include <unordered_set>

namespace kestrune {

std::vector<std::string> SourceTable::distinct_values(std::string_view column) const {
    std::vector<std::string> out;
    auto col = column_index(column);
    if (!col) return out;
    std::unordered_set<std::string_view> seen;
    for (std::size_t r = 0; r < row_count(); ++r) {
        std::string_view v = cell(r, *col);
        if (seen.insert(v).second) out.emplace_back(v);
    }
    return out;
}

}  // namespace kestrune
