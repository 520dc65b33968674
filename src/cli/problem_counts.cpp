#include "cli/problem_counts.hpp"

#include <string>

#include "cli/outcome.hpp"
#include "conversion/conversion.hpp"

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
                                     const FacilityMatch& facility) {
    ConversionChoices choices;
    choices.col_map = col_map;
    choices.fac_col = facility.column;
    // Without a facility column the name is not known yet; any name that is
    // not empty groups the rows as --facility would.
    if (!facility.column) choices.single_facility = "single facility";
    return count_problems(convert(table, choices).problems);
}

}  // namespace kestrune::cli
