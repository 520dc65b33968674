#include "cli/problem_counts.hpp"

#include <string>

#include "cli/outcome.hpp"
#include "conversion/output_rows.hpp"

namespace kestrune::cli {

void print_problem_counts(std::ostream& out, const ProblemCounts& counts) {
    out << problem_counts_text(counts) << '\n';
}

nlohmann::ordered_json problem_counts_json(const ProblemCounts& counts) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < PROBLEM_KINDS.size(); ++i)
        doc[std::string(problem_kind_name(PROBLEM_KINDS[i]))] = counts[i];
    return doc;
}

ProblemCounts default_problem_counts(const SourceTable& table, const ColumnMap& col_map,
                                     const FacilityMatch& facility, std::size_t header_row) {
    // Without a facility column the name is not known yet; any name that is
    // not empty groups the rows as --facility would.
    const OutputRows rows =
        build_output_rows(table, col_map, facility.column, {}, "single facility", {});
    return count_problems(list_problem_rows(rows, col_map, header_row));
}

}  // namespace kestrune::cli
