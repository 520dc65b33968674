/*
 * Pins down how counts are written out: digits in groups of three set off by commas, and a noun in
 * the singular for 1 and in the plural otherwise.
 */
#include "text/number_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kestrune::text {
namespace {

// The cases sit on both sides of the points where a comma is added, such as 999 and 1000, and end
// with the largest 64-bit value, whose 20 digits take six commas.
TEST(WithThousands, GroupsDigitsInThreesFromTheRight) {
    const struct {
        std::uint64_t n;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {999, "999"},
                 {1000, "1,000"},
                 {12345, "12,345"},
                 {999999, "999,999"},
                 {1000000, "1,000,000"},
                 {18446744073709551615ULL, "18,446,744,073,709,551,615"}};
    for (const auto& c : cases) EXPECT_EQ(with_thousands(c.n), c.text) << c.n;
}

// 0 takes the plural, and so does 1001 although it ends in 1.
TEST(Counted, TakesTheSingularForOneOnlyAndGroupsLargeCounts) {
    const struct {
        std::uint64_t n;
        const char* text;
    } cases[] = {
        {0, "0 rows"}, {1, "1 row"}, {2, "2 rows"}, {1000, "1,000 rows"}, {1001, "1,001 rows"}};
    for (const auto& c : cases) EXPECT_EQ(counted(c.n, "row", "rows"), c.text) << c.n;
    // An irregular plural is the caller's word.
    EXPECT_EQ(counted(1, "facility", "facilities"), "1 facility");
    EXPECT_EQ(counted(55, "facility", "facilities"), "55 facilities");
}

}  // namespace
}  // namespace kestrune::text
