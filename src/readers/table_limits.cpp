#include "readers/table_limits.hpp"

#include <string>

#include "error.hpp"

namespace kestrune {
namespace {

std::string with_commas(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
}

}  // namespace

void check_cell_count(std::uint64_t rows, std::uint64_t columns, std::uint64_t max_cells) {
    // Division keeps the test free of overflow for any row and column count.
    if (columns == 0 || rows <= max_cells / columns) return;
    throw Error("The table is too large: " + with_commas(rows) + " rows of " +
                with_commas(columns) + " columns is more than the " + with_commas(max_cells) +
                " cells this program can hold. Split the file into smaller parts.");
}

}  // namespace kestrune
