#pragma once
// The problem counts that convert prints and inspect reports.
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "conversion/problem_review.hpp"
#include "matching/column_map.hpp"
#include "readers/source_table.hpp"

namespace kestrune::cli {

// "Problems: Duplicate serial 2; Critical field blank 0; Serial looks damaged by
// Excel 1; No facility name 0": every kind by its name, counts with separators.
void print_problem_counts(std::ostream& out, const ProblemCounts& counts);

// {"duplicate_serial": n, "blank_critical": n, "suspect_serial": n, "blank_asset": n}
nlohmann::ordered_json problem_counts_json(const ProblemCounts& counts);

// The counts of the rows that convert would build with its defaults from
// `table`, the proposed `col_map` and the detected facility column (none:
// one facility for every row, as with --facility).
ProblemCounts default_problem_counts(const SourceTable& table, const ColumnMap& col_map,
                                     const FacilityMatch& facility);

}  // namespace kestrune::cli
