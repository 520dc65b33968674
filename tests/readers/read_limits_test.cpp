// Every reader keeps to the limits it is given: a table past them is refused
// with the size message, never read in part.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"
#include "readers/read_table.hpp"

namespace kestrune {
namespace {

using testing::fixture;
using testing::refusal_of;

// One committed file per reader, each with at least two columns and a data row.
class ReadLimitsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ReadLimitsTest, ATableBeyondTheLimitsIsRefused) {
    const std::string path = fixture(GetParam());
    ASSERT_GE(read_table(path).row_count(), 1u);

    // The header row of two cells fits in three; the first data row does not.
    const std::string cells = refusal_of([&] { read_table(path, {.max_cells = 3}); });
    EXPECT_TRUE(cells.starts_with("The table is too large: ")) << cells;
    EXPECT_TRUE(cells.ends_with(
        " is more than the 3 cells this program can hold. Split the file into smaller parts."))
        << cells;

    const std::string text = refusal_of([&] { read_table(path, {.max_text_bytes = 1}); });
    EXPECT_NE(text.find("than this program can hold."), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Readers, ReadLimitsTest,
                         ::testing::Values("cli/plant.csv", "register.xlsm", "lo_types.xls",
                                           "register.ods", "formats/register_2003.xml",
                                           "register.html", "formats/tab_text.xls"));

// Zip packages are held to the package limits: a part, and all parts together.
TEST(ReadLimitsTest, APackageBeyondTheLimitsIsRefused) {
    for (const char* file : {"register.xlsm", "register.ods"}) {
        const std::string path = fixture(file);
        const std::string part = refusal_of([&] {
            read_table(path, {.package = {.max_entry_bytes = 100, .max_total_bytes = 1'000'000}});
        });
        EXPECT_TRUE(part.starts_with("The workbook is too large to read: its part ")) << part;
        EXPECT_TRUE(part.ends_with(
            " unpacks to more than 100 bytes. The file may be damaged or a zip bomb."))
            << part;
        const std::string total = refusal_of([&] {
            read_table(path, {.package = {.max_entry_bytes = 1'000'000, .max_total_bytes = 100}});
        });
        EXPECT_EQ(total,
                  "The workbook is too large to read: its parts unpack to more than 100 bytes. "
                  "The file may be damaged or a zip bomb.");
    }
}

}  // namespace
}  // namespace kestrune
