// Ways real workbooks were misread, each in its own small file (see
// tests/data/faults/README.md), read to exactly the table they hold.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "readers/read_table.hpp"
#include "table_matchers.hpp"

namespace kestrune {
namespace {

using testing::FileTable;
using testing::fixture;
using testing::texts_of;

class RealFileFaultTest : public ::testing::TestWithParam<FileTable> {};

TEST_P(RealFileFaultTest, IsReadAsTheFileSays) {
    EXPECT_EQ(texts_of(read_table(fixture(GetParam().file))), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Faults, RealFileFaultTest,
                         ::testing::Values(
                             // In the 1900 system the serial would be 2020-01-01.
                             FileTable{"faults/date1904_extlst.xlsx",
                                       {{"Installed"}, {{"2024-01-01"}}}},
                             FileTable{"faults/backslash_names.xlsx", {{"Plant"}, {{"P1"}}}},
                             FileTable{"faults/part_name_case.xlsx", {{"Hello"}, {}}},
                             FileTable{"faults/inline_with_value.xlsx", {{"Outline"}, {{"1."}}}},
                             FileTable{"faults/iso_before_1970.xml",
                                       {{"When"}, {{"1933-10-18 16:17:37"}, {"1970-01-01"}}}},
                             FileTable{"faults/number_with_date_style.xml",
                                       {{"Installed", "Checked", "Hours"},
                                        {{"2024-01-05", "2024-01-05 12:00:00", "45296"}}}}));

}  // namespace
}  // namespace kestrune
