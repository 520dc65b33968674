#pragma once
// The problem list as a CSV file that Excel opens as it is: UTF-8 with a
// byte-order mark, one header line, one line per problem.
#include <string>
#include <vector>

#include "conversion/problem_review.hpp"

namespace kestrune {

// The header line's columns: Kind, Row, Asset, Field, Value.
std::string problems_csv(const std::vector<Problem>& problems);

// Saves problems_csv(problems) to `path` in one step, as the workbook is
// saved: complete or not at all, never over `keep_intact` (the register,
// when given). Throws kestrune::Error saying why.
void save_problems_csv(const std::string& path, const std::vector<Problem>& problems,
                       const std::string& keep_intact = {});

}  // namespace kestrune
