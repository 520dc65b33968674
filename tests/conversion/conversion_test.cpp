// convert(): the rows, the per-facility figures and the problem rows of one
// conversion from one pass, agreeing with the functions that count each on
// its own, the problem rows numbered as the file's rows.
#include "conversion/conversion.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matching/matcher.hpp"
#include "platform/cpu_count.hpp"
#include "platform/worker_threads.hpp"
#include "readers/csv_reader.hpp"

namespace kestrune {
namespace {

// Two title lines, a blank line, the header on row 4, and blank lines among
// the rows: the data rows stand on rows 5, 6, 8, 9 and 11.
const std::string REGISTER =
    "Inventory export\n"
    "Site North\n"
    "\n"
    "Plant,Manufacturer,Model,Serial No\n"
    "P1,Acme,M-1,SN1\n"
    "P1,,M-2,SN2\n"
    "\n"
    "P1,Acme,M-3,SN1\n"
    ",Beta,M-4,N/A\n"
    "\n"
    "P2,Beta,M-5,SN1\n";

TEST(Convert, GivesRowsFiguresAndProblemRowsOfTheFile) {
    const SourceTable table = parse_csv(REGISTER, {}, 4);
    ConversionChoices choices;
    choices.col_map = match_columns(table.columns());
    choices.fac_col = "Plant";
    const Conversion c = convert(table, choices);

    ASSERT_EQ(c.rows.size(), 5u);
    EXPECT_EQ(c.rows.cell(4, std::string_view("Asset")), "P2");
    EXPECT_EQ(c.choices.fac_col, choices.fac_col);

    const FacilityStats stats = compute_facility_stats(c.rows, choices.col_map);
    ASSERT_EQ(c.summary.facilities.size(), stats.size());
    for (std::size_t i = 0; i < stats.size(); ++i)
        EXPECT_EQ(static_cast<const FacilityEntry&>(c.summary.facilities[i]), stats[i]);
    EXPECT_EQ(c.summary.total_rows, 5u);
    EXPECT_EQ(c.summary.total_duplicates, 1u);  // SN1 twice in P1; P2's SN1 stands alone

    std::vector<std::pair<std::string, std::size_t>> listed;
    for (const Problem& p : c.problems)
        listed.emplace_back(std::string(problem_kind_name(p.kind)), p.source_row);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::size_t>>{
                          {"duplicate_serial", 5},
                          {"duplicate_serial", 8},
                          {"blank_critical", 6},
                          {"suspect_serial", 9},
                          {"blank_asset", 9}}));
}

// The row-by-row checks run on a thread of their own beside the grouping;
// without one they run after it, to the same result.
TEST(Convert, FindsTheSameProblemsWhenNoThreadStarts) {
    const SourceTable table = parse_csv(REGISTER, {}, 4);
    ConversionChoices choices;
    choices.col_map = match_columns(table.columns());
    choices.fac_col = "Plant";
    std::size_t starts = 0;
    platform::set_thread_start_fault([&](std::size_t) {
        ++starts;
        return false;
    });
    const Conversion side_by_side = convert(table, choices);
    if (platform::usable_cores() > 1) {
        EXPECT_EQ(starts, 1u);
    }
    platform::set_thread_start_fault([](std::size_t) { return true; });
    const Conversion alone = convert(table, choices);
    platform::set_thread_start_fault({});

    EXPECT_EQ(alone.problems, side_by_side.problems);
    EXPECT_EQ(alone.problems.size(), 5u);
    EXPECT_EQ(alone.summary.total_duplicates, side_by_side.summary.total_duplicates);
}

}  // namespace
}  // namespace kestrune
