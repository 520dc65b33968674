/*
 * Checks that inserting a new text gives it the next number, counted from 0, together with true,
 * and that inserting it again gives the same number with false.
 */
#include "text/text_numbers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::text {
namespace {

TEST(TextNumbers, NumbersDistinctTextsInOrderOfFirstAppearance) {
    TextNumbers numbers;
    // Texts are told apart byte for byte: "p1" and "P1 " are both new beside "P1", and the empty
    // text gets a number of its own, 2.
    const std::vector<std::string_view> given = {"P1", "P2", "P1", "", "p1", "P2", "", "P1 "};
    std::vector<std::pair<std::uint32_t, bool>> got;
    for (std::string_view text : given) got.push_back(numbers.insert(text));
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, bool>>{
                       {0, true}, {1, true}, {0, false}, {2, true}, {3, true}, {1, false},
                       {2, false}, {4, true}}));
    EXPECT_EQ(numbers.size(), 5u);
}

TEST(TextNumbers, KeepsEveryNumberAcrossGrowth) {
    std::vector<std::string> texts;
    // 100003 is prime, so i * 7919 % 100003 differs for every i below it and the 5000 texts are
    // distinct.
    for (int i = 0; i < 5000; ++i) texts.push_back("SN" + std::to_string(i * 7919 % 100003));
    TextNumbers numbers;
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(numbers.insert(texts[i]), std::make_pair(static_cast<std::uint32_t>(i), true));
    // Asking again in reverse, after all the inserts, shows up a number that was lost or changed
    // as the table grew.
    for (std::size_t i = texts.size(); i-- > 0;)
        ASSERT_EQ(numbers.insert(texts[i]), std::make_pair(static_cast<std::uint32_t>(i), false));
    EXPECT_EQ(numbers.size(), texts.size());
}

}  // namespace
}  // namespace kestrune::text
