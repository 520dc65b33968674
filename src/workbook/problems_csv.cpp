/*
 * Presents a problem list as CSV rows whose cells are made on request, so the returned text and
 * the saved file share one layout.
 */
#include "workbook/problems_csv.hpp"

namespace kestrune {

CsvRows problem_csv_rows(const std::vector<Problem>& problems) {
    // Each branch returns a std::string by value, since the lambda's return type is deduced and
    // must be the same throughout.
    return {PROBLEM_COLUMNS, problems.size(), [&problems](std::size_t row, std::size_t column) {
                const Problem& p = problems[row];
                switch (column) {
                    case 0:
                        return std::string(problem_kind_name(p.kind));
                    case 1:
                        return std::to_string(p.source_row);
                    case 2:
                        return p.asset;
                    case 3:
                        return std::string(p.field);
                    // Column 4, Value; the cases follow the order of PROBLEM_COLUMNS.
                    default:
                        return p.value;
                }
            }};
}

std::string problems_csv(const std::vector<Problem>& problems) {
    return csv_text(problem_csv_rows(problems));
}

void save_problems_csv(const std::string& path, const std::vector<Problem>& problems,
                       const std::string& keep_intact) {
    save_csv(path, problem_csv_rows(problems), keep_intact);
}

}  // namespace kestrune
