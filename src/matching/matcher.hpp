#pragma once
// Proposes, from column names alone, a source column for each matched field
// and the facility column. Pure functions, no state.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "matching/column_map.hpp"

namespace kestrune {

// Lower-cases by full Unicode case mapping, turns every character that is not
// a-z, 0-9 or a space into one space, and strips spaces at both ends.
std::string norm(std::string_view s);

// Ratcliff/Obershelp similarity of norm(a) against norm(b), 0..100.
// Not symmetric: a is the column name, b the synonym.
double sim(std::string_view a, std::string_view b);

// The highest sim of `col` against any synonym of the list.
double best_score(std::string_view col, std::span<const std::string_view> synonyms);

// Rounds to the nearest whole number, an exact half to the even neighbour.
int round_half_even(double x);

// One column per matched field, best scores first, with the OEM fallback.
ColumnMap match_columns(const std::vector<std::string>& headers);

// The column whose name most resembles a facility column (score >= 52).
FacilityMatch detect_facility_col(const std::vector<std::string>& headers);

// Every column scored as a facility column, best first (of equal scores the
// earlier column), each score rounded: detect_facility_col proposes the
// first when it reaches the threshold.
struct FacilityCandidate {
    std::string column;
    int score = 0;
    bool operator==(const FacilityCandidate&) const = default;
};
std::vector<FacilityCandidate> facility_candidates(const std::vector<std::string>& headers);

}  // namespace kestrune
