#include "readers/column_names.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kestrune {
namespace {

struct NamesCase {
    std::vector<std::string> header;
    std::vector<std::string> names;
};

void PrintTo(const NamesCase& c, std::ostream* os) {
    for (const auto& h : c.header) *os << '[' << h << ']';
}

class ColumnNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ColumnNamesTest, MakesUniqueNames) {
    EXPECT_EQ(make_column_names(GetParam().header), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnNamesTest,
    ::testing::Values(
        NamesCase{{"Plant", "", "Serial", "Serial"}, {"Plant", "Unnamed: 1", "Serial", "Serial.1"}},
        NamesCase{{"", "", "", "x"}, {"Unnamed: 0", "Unnamed: 1", "Unnamed: 2", "x"}},
        NamesCase{{"a", "a", "a"}, {"a", "a.1", "a.2"}}, NamesCase{{"  ", "  "}, {"  ", "  .1"}},
        // A suffixed name that is already taken is skipped, and a later plain
        // name equal to a made one is itself made unique.
        NamesCase{{"a", "a.1", "a"}, {"a", "a.1", "a.2"}},
        NamesCase{{"a", "a", "a.1"}, {"a", "a.1", "a.1.1"}},
        NamesCase{{"Unnamed: 1", ""}, {"Unnamed: 1", "Unnamed: 1.1"}}, NamesCase{{}, {}}));

}  // namespace
}  // namespace kestrune
