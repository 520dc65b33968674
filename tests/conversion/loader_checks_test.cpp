/*
 * Checks the two tests a loaded table must pass: enough rows and columns, and a header row with
 * enough real names. Both work on small tables from table_with, where only the column names and
 * the number of rows matter.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "conversion/load_checks.hpp"

namespace kestrune {
namespace {

// Each end_row without cells adds a blank row, so blank rows count towards the size.
SourceTable table_with(std::vector<std::string> names, std::size_t rows) {
    SourceTable t(std::move(names));
    for (std::size_t r = 0; r < rows; ++r) t.end_row();
    return t;
}

TEST(CheckTableSizeTest, NeedsADataRowAndTwoColumns) {
    EXPECT_FALSE(check_table_size(table_with({"a", "b"}, 0)));
    EXPECT_FALSE(check_table_size(table_with({"a"}, 5)));
    EXPECT_FALSE(check_table_size(SourceTable{}));
    EXPECT_TRUE(check_table_size(table_with({"a", "b"}, 1)));
}

struct HeaderCase {
    std::vector<std::string> names;
    std::size_t unnamed;
    bool accepted;
};

// The brackets make names of spaces visible.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    for (const auto& n : c.names) *os << '[' << n << ']';
}

class CheckHeaderRowTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(CheckHeaderRowTest, CountsUnnamedAndJudges) {
    const HeaderCheck check = check_header_row(table_with(GetParam().names, 1));
    EXPECT_EQ(check.total_cols, GetParam().names.size());
    EXPECT_EQ(check.unnamed_count, GetParam().unnamed);
    EXPECT_EQ(check.accepted, GetParam().accepted);
}

// A header is refused once half its names or more are unnamed: 2 of 4 fails and 2 of 5 passes. The
// prefix matches in any case but needs its colon, so "Unnamed" alone is a real name. No columns at
// all passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckHeaderRowTest,
    ::testing::Values(HeaderCase{{"Plant", "Unnamed: 1"}, 1, false},
                      HeaderCase{{"Plant", "Unnamed: 1", "Serial", "Serial.1"}, 1, true},
                      HeaderCase{{"a", "b", "Unnamed: 2", "Unnamed: 3"}, 2, false},
                      HeaderCase{{"a", "b", "Unnamed: 2"}, 1, true},
                      HeaderCase{{"a", "b", "c", "Unnamed: 3", "Unnamed: 4"}, 2, true},
                      HeaderCase{{"a", "b", "Unnamed: 2", "Unnamed: 3", "Unnamed: 4"}, 3, false},
                      // Spaces only count, spaces before the prefix do not.
                      HeaderCase{{"a", "  ", "b"}, 1, true},
                      HeaderCase{{"a", "\xC2\xA0\t", "b"}, 1, true},
                      HeaderCase{{"a", " Unnamed: 1"}, 0, true},
                      HeaderCase{{"a", "UNNAMED:x"}, 1, false},
                      HeaderCase{{"a", "Unnamed"}, 0, true}, HeaderCase{{}, 0, true}));

}  // namespace
}  // namespace kestrune
