#pragma once
// The two checks that decide whether a read table is accepted for
// conversion, and the texts that tell the user why one was not.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/messages.hpp"
#include "readers/source_table.hpp"

namespace kestrune {

// An accepted table in a line: "Loaded: 1,234 rows × 7 columns."
std::string loaded_text(const SourceTable& table);

// Ok (true) unless the table has no data rows or fewer than 2 columns.
bool check_table_size(const SourceTable& table);

inline constexpr std::string_view TABLE_SIZE_PROBLEM = "File appears empty or has too few columns.";

struct HeaderCheck {
    std::size_t unnamed_count = 0;
    std::size_t total_cols = 0;
    bool accepted = false;
};

// Refused when at least half of the column names are unnamed.
HeaderCheck check_header_row(const SourceTable& table);
HeaderCheck check_header_names(const std::vector<std::string>& names);

// The header row to suggest for a sheet whose first rows (as read, from row
// 1) are `first_rows`: the first row among the first MAX_HEADER_ROW that
// would pass both checks' column rules as the header of the rows below it
// (at least 2 columns, fewer than half unnamed), taking the table as wide
// as the widest of those rows, and whose non-empty cells are mostly names:
// more than half of them are not numbers, dates, times or percentages.
// 1-based; none when no row qualifies.
std::optional<std::size_t> suggest_header_row(const SourceTable::Rows& first_rows);

// A refused header row, in three parts: a heading, what is wrong, how to fix it.
inline constexpr std::string_view HEADER_PROBLEM_HEADING = "HEADER ROW PROBLEM DETECTED";
std::string header_problem_message(const HeaderCheck& check);
inline constexpr std::string_view HEADER_PROBLEM_HOW_TO =
    "How to fix:  Delete any merged/grouped header rows above your data.\n"
    "Ensure Row 1 contains your actual column names.";

// The three parts as one text, for a place that shows plain text only.
std::string header_problem_text(const HeaderCheck& check);

}  // namespace kestrune
