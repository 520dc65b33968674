#pragma once
// The rows a user should look at before uploading a master: duplicated,
// missing or damaged serial numbers, empty key fields and rows without a
// facility. Computed from the output rows, so the list always agrees with
// the summary's figures.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/output_rows.hpp"
#include "conversion/serial_groups.hpp"
#include "matching/column_map.hpp"
#include "readers/source_table.hpp"

namespace kestrune {

enum class ProblemKind {
    duplicate_serial,  // the serial number occurs in another row of the same facility
    blank_critical,    // Make, Model / Version or Serial Number is mapped but empty
    suspect_serial,    // the serial number looks damaged by Excel or is a placeholder
    blank_asset,       // the row has no facility: it forms the facility with the empty name
};

// Every kind, in the order in which the list holds them.
inline constexpr std::array<ProblemKind, 4> PROBLEM_KINDS = {
    ProblemKind::duplicate_serial, ProblemKind::blank_critical, ProblemKind::suspect_serial,
    ProblemKind::blank_asset};

// "duplicate_serial", "blank_critical", "suspect_serial", "blank_asset":
// the ids that JSON and the machine-readable CSV columns carry.
std::string_view problem_kind_name(ProblemKind kind);

// How a person reads a kind: its name ("Duplicate serial") and one line that
// explains it. Every text a user reads names a kind this way, never by its id.
struct ProblemKindWords {
    std::string_view title;
    std::string_view explanation;
};
ProblemKindWords problem_kind_words(ProblemKind kind);

// One problem of one row. A row can have several problems (a blank Make and
// a blank Serial Number, a placeholder serial that is also duplicated): it
// then has one entry for each.
struct Problem {
    ProblemKind kind;
    std::size_t source_row;  // the row number in the source file, as Excel shows it
    std::string asset;       // the row's asset name, possibly empty
    std::string_view field;  // the master field at fault: "Serial Number", "Make", "Asset", ...
    std::string value;       // that field's value in the row (empty for the blank kinds)
    bool operator==(const Problem&) const = default;
};

// The problems of `rows`, in PROBLEM_KINDS order. Duplicate serials stand by
// facility (in order of first appearance, as in the facility statistics),
// then by serial number (in order of first appearance), then by row, so the
// rows that share a serial stand together. Every other kind stands by row,
// and blank key fields of one row in master field order. Blank key fields
// are reported only for fields that `col_map` maps. The source row of
// rows[i] is header_row + 1 + i.
std::vector<Problem> list_problem_rows(const OutputRows& rows, const ColumnMap& col_map,
                                       std::size_t header_row = 1);

// The same from the rows' serial grouping, rows[i] standing on file row
// numbers.of(i): the duplicate serials followed by the kinds found row by
// row. The two parts read nothing of each other (convert() finds them side
// by side).
std::vector<Problem> list_problem_rows(const OutputRows& rows, const SerialGroups& groups,
                                       const ColumnMap& col_map, const RowNumbers& numbers);
std::vector<Problem> duplicate_serial_problems(const OutputRows& rows, const SerialGroups& groups,
                                               const RowNumbers& numbers);
std::vector<Problem> row_problems(const OutputRows& rows, const ColumnMap& col_map,
                                  const RowNumbers& numbers);

// The number of entries of each kind, indexed like PROBLEM_KINDS. For
// duplicate_serial this counts rows; the summary counts serial numbers.
using ProblemCounts = std::array<std::size_t, PROBLEM_KINDS.size()>;
ProblemCounts count_problems(const std::vector<Problem>& problems);

// "Problems: Duplicate serial 2; Critical field blank 0; Serial looks damaged by
// Excel 1; No facility name 0": every kind by its name, counts with separators.
std::string problem_counts_text(const ProblemCounts& counts);

// The one rule for a damaged or placeholder serial number, applied to the
// trimmed text. Suspect are:
// - a placeholder, in any letter case: N/A, NA, -, --, ?, 0, TBD, unknown, none;
// - a number in scientific notation with a signed exponent, as Excel shows a
//   long number it has rounded: 1.23457E+15, 1,23457E+15, 1e+15;
// - a date: 2024-01-05 (optionally with a time, as dates are read from
//   workbooks), 5/1/2024, 05.01.24, 2024/01/05, 5-Jan, Jan-05, 05-Jan-2024,
//   with numbers that can be a day and a month.
// Texts that merely contain such a part (SN-0, 1E5-A, N/A-2) are not suspect.
bool is_suspect_serial(std::string_view serial);

}  // namespace kestrune
