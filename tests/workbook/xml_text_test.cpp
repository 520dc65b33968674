/*
 * Feeds a table of doubles to append_number and compares the resulting string with the exact text
 * expected.
 */
#include "workbook/xml_text.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kestrune::workbook_detail {
namespace {

struct NumberCase {
    double value;
    const char* text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in NumberCase's namespace;
// failures then show the text, not raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.text; }

class NumberText : public testing::TestWithParam<NumberCase> {};

// Sample IDs and counts reach a million; readers take "1e+05" for a fraction.
TEST_P(NumberText, WholeNumbersKeepTheirDigits) {
    // Starting non-empty proves the number is appended and earlier text kept.
    std::string out = "<v>";
    append_number(out, GetParam().value);
    EXPECT_EQ(out, std::string("<v>") + GetParam().text);
}

// 1e20 is whole too, yet expects an exponent: full digits are pinned only up to 1048575.
INSTANTIATE_TEST_SUITE_P(Values, NumberText,
                         testing::Values(NumberCase{1, "1"}, NumberCase{0, "0"},
                                         NumberCase{100000, "100000"},
                                         NumberCase{1048575, "1048575"}, NumberCase{-20, "-20"},
                                         NumberCase{18.7109375, "18.7109375"},
                                         NumberCase{0.5, "0.5"}, NumberCase{1e20, "1e+20"}));

}  // namespace
}  // namespace kestrune::workbook_detail
