#pragma once
// The problem list as a CSV file: one line per problem.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/problem_review.hpp"
#include "matching/vocabulary.hpp"
#include "workbook/csv_file.hpp"

namespace kestrune {

inline constexpr std::array<std::string_view, 5> PROBLEM_COLUMNS = {"Kind", "Row", ASSET, "Field",
                                                                    "Value"};

// The problems as rows under PROBLEM_COLUMNS; `problems` must outlive the result.
CsvRows problem_csv_rows(const std::vector<Problem>& problems);

std::string problems_csv(const std::vector<Problem>& problems);

// Saves problems_csv(problems) to `path`, complete or not at all, never over
// `keep_intact` (the register, when given). Throws kestrune::Error saying why.
void save_problems_csv(const std::string& path, const std::vector<Problem>& problems,
                       const std::string& keep_intact = {});

}  // namespace kestrune
