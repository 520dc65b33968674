/*
 * Compares counts with their caps and throws a message for the user when one is exceeded; a count
 * equal to its cap passes.
 */
#include "readers/table_limits.hpp"

#include <string>

#include "error.hpp"
#include "readers/refusals.hpp"
#include "text/number_text.hpp"

namespace kestrune {

// Rounding down loses nothing: with a cap of 11 cells and 4 columns, 11 / 4 is 2, so 2 rows pass
// and 3 are refused. No columns means no cells, and must not reach the division.
void check_cell_count(std::uint64_t rows, std::uint64_t columns, std::uint64_t max_cells) {
    // Division keeps the test free of overflow for any row and column count.
    if (columns == 0 || rows <= max_cells / columns) return;
    throw Error(too_large_message("The table is too large: " + text::with_thousands(rows) +
                                  " rows of " + text::with_thousands(columns) +
                                  " columns is more than the " + text::with_thousands(max_cells) +
                                  " cells this program can hold."));
}

void check_cell_format_count(std::uint64_t formats) {
    if (formats <= MAX_CELL_FORMATS) return;
    throw Error(damaged_workbook_message("its styles list more than " +
                                         text::with_thousands(MAX_CELL_FORMATS) +
                                         " cell formats, more than a workbook can hold."));
}

}  // namespace kestrune
