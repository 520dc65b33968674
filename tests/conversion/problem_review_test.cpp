#include "conversion/problem_review.hpp"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "conversion/facility_stats.hpp"

namespace kestrune {

void PrintTo(const Problem& p, std::ostream* os) {
    *os << "{" << problem_kind_name(p.kind) << ", row " << p.source_row << ", '" << p.asset << "', "
        << p.field << ", '" << p.value << "'}";
}

namespace {

constexpr auto DUPLICATE = ProblemKind::duplicate_serial;
constexpr auto BLANK = ProblemKind::blank_critical;
constexpr auto SUSPECT = ProblemKind::suspect_serial;
constexpr auto NO_ASSET = ProblemKind::blank_asset;

const ColumnMap REGISTER_MAP = {{"Make", {"Maker", 100}},
                                {"Model / Version", {"Model", 100}},
                                {"Serial Number", {"SN", 100}},
                                {"Item Description", {"Note", 100}}};

// A register with every kind of problem, and texts that only look like one.
// Its first data row is row 2 in Excel.
OutputRows problem_register(const ColumnMap& col_map = REGISTER_MAP) {
    SourceTable t({"Plant", "Maker", "Model", "SN", "Note"});
    const std::vector<std::vector<std::string_view>> rows = {
        {"North", "Acme", "M1", "A-100", "2024-01-05"},  //  2: a date, but not in the serial
        {"North", "Acme", "M1", "SN-0", ""},             //  3: not a placeholder
        {"South", "Acme", "M2", "A-100", ""},            //  4: A-100 once in South: no duplicate
        {"North", "Acme", "M1", " A-100 ", ""},          //  5: trimmed, the same as row 2
        {"North", "", "M1", "B-7", ""},                  //  6: blank Make
        {"North", "Acme", "M1", "b-7", ""},              //  7: case counts: no duplicate
        {" ", "Acme", "M3", "1.23457E+15", ""},          //  8: blank facility, damaged serial
        {"North", "Acme", " ", "", ""},                  //  9: blank model and serial
        {"North", "Acme", "M1", "1E5-A", ""},            // 10: not scientific notation
        {"North", "Acme", "M1", "n/a", ""},              // 11: placeholder ...
        {"North", "Acme", "M1", "N/A", ""},              // 12: ... and another
        {"North", "Acme", "M1", "B-7", ""},              // 13: duplicate of row 6
        {"North", "Acme", "M1", "N/A", ""},              // 14: placeholder, duplicate of row 12
        {"South", "Acme", "M2", "5-Jan", ""},            // 15: Excel's date
        {"North", "Acme", "M1", "A-100", ""},            // 16: third A-100 in North
    };
    for (const auto& row : rows) t.append_row(row);
    return build_output_rows(t, col_map, "Plant", {}, "", {});
}

TEST(ProblemReview, RegisterGivesItsExactProblemList) {
    const std::vector<Problem> expected = {
        // By facility, then serial in order of first appearance, then row.
        {DUPLICATE, 2, "North", "Serial Number", "A-100"},
        {DUPLICATE, 5, "North", "Serial Number", "A-100"},
        {DUPLICATE, 16, "North", "Serial Number", "A-100"},
        {DUPLICATE, 6, "North", "Serial Number", "B-7"},
        {DUPLICATE, 13, "North", "Serial Number", "B-7"},
        {DUPLICATE, 12, "North", "Serial Number", "N/A"},
        {DUPLICATE, 14, "North", "Serial Number", "N/A"},
        {BLANK, 6, "North", "Make", ""},
        {BLANK, 9, "North", "Model / Version", ""},
        {BLANK, 9, "North", "Serial Number", ""},
        {SUSPECT, 8, "", "Serial Number", "1.23457E+15"},
        {SUSPECT, 11, "North", "Serial Number", "n/a"},
        {SUSPECT, 12, "North", "Serial Number", "N/A"},
        {SUSPECT, 14, "North", "Serial Number", "N/A"},
        {SUSPECT, 15, "South", "Serial Number", "5-Jan"},
        {NO_ASSET, 8, "", "Asset", ""},
    };
    const std::vector<Problem> problems = list_problem_rows(problem_register(), REGISTER_MAP);
    EXPECT_EQ(problems, expected);
    EXPECT_EQ(count_problems(problems), (ProblemCounts{7, 3, 5, 1}));

    // With the header on row 3, every row stands two further down.
    const std::vector<Problem> lower = list_problem_rows(problem_register(), REGISTER_MAP, 3);
    ASSERT_EQ(lower.size(), expected.size());
    for (std::size_t i = 0; i < lower.size(); ++i)
        EXPECT_EQ(lower[i].source_row, expected[i].source_row + 2);
}

TEST(ProblemReview, DuplicateRowsAgreeWithTheFacilityStatistics) {
    const OutputRows rows = problem_register();
    std::map<std::string, std::set<std::string>> listed;  // asset -> its duplicated serials
    for (const Problem& p : list_problem_rows(rows, REGISTER_MAP))
        if (p.kind == DUPLICATE) listed[p.asset].insert(p.value);
    const FacilityStats stats = compute_facility_stats(rows, REGISTER_MAP);
    ASSERT_EQ(stats.size(), 3u);  // North, South and the empty name
    for (const FacilityEntry& f : stats) EXPECT_EQ(listed[f.asset].size(), f.duplicates) << f.asset;
}

TEST(ProblemReview, BlankFieldsCountOnlyWhereTheFieldIsMapped) {
    ColumnMap col_map = REGISTER_MAP;
    col_map["Make"] = {};
    col_map.erase("Model / Version");
    // Make and Model / Version are now empty in every row, and not reported.
    const std::vector<Problem> problems = list_problem_rows(problem_register(col_map), col_map);
    std::vector<Problem> blanks;
    for (const Problem& p : problems)
        if (p.kind == BLANK) blanks.push_back(p);
    EXPECT_EQ(blanks, (std::vector<Problem>{{BLANK, 9, "North", "Serial Number", ""}}));
}

struct SerialCase {
    std::string serial;
    bool suspect;
};

void PrintTo(const SerialCase& c, std::ostream* os) { *os << "'" << c.serial << "'"; }

class SuspectSerialTest : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SuspectSerialTest, FollowsTheOneRule) {
    EXPECT_EQ(is_suspect_serial(GetParam().serial), GetParam().suspect);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SuspectSerialTest,
    ::testing::Values(
        // Placeholders, any case.
        SerialCase{"N/A", true}, SerialCase{"na", true}, SerialCase{"-", true},
        SerialCase{"--", true}, SerialCase{"?", true}, SerialCase{"0", true},
        SerialCase{"tbd", true}, SerialCase{"UNKNOWN", true}, SerialCase{"None", true},
        SerialCase{"SN-0", false}, SerialCase{"00", false}, SerialCase{"---", false},
        SerialCase{"N/A-2", false}, SerialCase{"nan", false}, SerialCase{"none yet", false},
        // Scientific notation as Excel shows it and as numbers are read.
        SerialCase{"1.23457E+15", true}, SerialCase{"1,23457E+15", true}, SerialCase{"1e+15", true},
        SerialCase{"4.2e-05", true}, SerialCase{"1E5-A", false}, SerialCase{"1E5", false},
        SerialCase{"1.E+15", false}, SerialCase{"E+15", false}, SerialCase{"1.23457E+", false},
        SerialCase{"123456789012345", false},
        // Dates as read from workbooks, and as Excel shows them in text.
        SerialCase{"2024-01-05", true}, SerialCase{"2024-01-05 13:45:00", true},
        SerialCase{"2024/1/5", true}, SerialCase{"5/1/2024", true}, SerialCase{"12/31/24", true},
        SerialCase{"05.01.2024", true}, SerialCase{"5-Jan", true}, SerialCase{"jan-05", true},
        SerialCase{"Jan-2024", true}, SerialCase{"05-Jan-24", true},
        SerialCase{"3-September-2021", true}, SerialCase{"2024-13-05", false},
        SerialCase{"32/1/2024", false}, SerialCase{"13/13/2024", false}, SerialCase{"1.2.3", false},
        SerialCase{"1-5", false}, SerialCase{"12-2023", false},
        SerialCase{"2024-01-05 25:00", false}, SerialCase{"2024-01-05x", false},
        SerialCase{"5/1-2024", false}, SerialCase{"Jan-X", false}, SerialCase{"MAR1", false},
        SerialCase{"A-2024-01-05", false}));

}  // namespace
}  // namespace kestrune

namespace kestrune {
namespace {

TEST(ProblemKindWords, NameEveryKindInWordsAndExplainIt) {
    const std::pair<ProblemKind, std::string_view> titles[] = {
        {ProblemKind::duplicate_serial, "Duplicate serial"},
        {ProblemKind::blank_critical, "Critical field blank"},
        {ProblemKind::suspect_serial, "Serial looks damaged by Excel"},
        {ProblemKind::blank_asset, "No facility name"}};
    ASSERT_EQ(std::size(titles), PROBLEM_KINDS.size());
    for (const auto& [kind, title] : titles) {
        const ProblemKindWords words = problem_kind_words(kind);
        EXPECT_EQ(words.title, title);
        // One line of a sentence, which never shows the id.
        EXPECT_FALSE(words.explanation.empty());
        EXPECT_EQ(words.explanation.find('\n'), std::string_view::npos);
        EXPECT_EQ(words.explanation.back(), '.');
        EXPECT_EQ(words.explanation.find(problem_kind_name(kind)), std::string_view::npos);
    }
}

TEST(ProblemKindWords, TheCountsLineNamesEveryKindAndGroupsLargeCounts) {
    EXPECT_EQ(problem_counts_text({1234, 0, 1, 1000000}),
              "Problems: Duplicate serial 1,234; Critical field blank 0; Serial looks damaged by "
              "Excel 1; No facility name 1,000,000");
}

}  // namespace
}  // namespace kestrune
