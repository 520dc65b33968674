/*
 * Checks norm in two ways: with a table of written-out inputs and results, and by comparing it
 * with ICU's lower-casing over the whole range of Unicode. The table covers what single characters
 * cannot show, such as runs of spaces inside a text, trimming around it and bytes that are not
 * valid UTF-8. The second test sends one code point at a time through utf8_of into norm and the
 * same code point through reference_norm, and collects the differences.
 */
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "matching/escaped.hpp"
#include "matching/matcher.hpp"

namespace kestrune {
namespace {

struct NormCase {
    std::string input;
    std::string expected;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of NormCase. The input is escaped because the cases hold control characters and invalid bytes.
void PrintTo(const NormCase& c, std::ostream* os) { *os << '"' << escaped(c.input) << '"'; }

class NormTest : public ::testing::TestWithParam<NormCase> {};

TEST_P(NormTest, GivesLowerCaseLettersDigitsAndInnerSpaces) {
    EXPECT_EQ(norm(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, NormTest,
    ::testing::Values(NormCase{"Serial No.", "serial no"}, NormCase{"S/N", "s n"},
                      NormCase{"ManufSerialNo", "manufserialno"},
                      NormCase{"Model / Version", "model   version"},
                      NormCase{"Qty (EA)", "qty  ea"}, NormCase{"\tTag\tNo", "tag no"},
                      NormCase{"Serial\nNo", "serial no"},
                      NormCase{"Serial\r\nNo", "serial  no"},     // two characters, two spaces
                      NormCase{"Serial\xC2\xA0No", "serial no"},  // no-break space
                      NormCase{"Gr\xC3\xB6\xC3\x9F"
                               "e",
                               "gr  e"},  // Größe
                      NormCase{"\xC4\xB0"
                               "D",
                               "i d"},  // İD: i, combining dot, d
                      NormCase{"\xE2\x84\xAA"
                               "W",
                               "kw"},  // Kelvin sign
                      NormCase{"\xEF\xBC\xA1"
                               "B",
                               "b"},                                  // fullwidth A is no a
                      NormCase{"Tag \xF0\x9F\x98\x80 1", "tag   1"},  // one space per emoji
                      NormCase{"\xD9\xA3"
                               "3",
                               "3"},  // Arabic-Indic three is no digit
                      NormCase{"###", ""}, NormCase{"", ""}, NormCase{"  Plant  ", "plant"},
                      // Bad bytes: each one is one non-letter character.
                      NormCase{"A\xFF"
                               "B",
                               "a b"},
                      NormCase{"x\xE2\x80y", "x  y"},
                      NormCase{"a\xC0\xAF"
                               "b",
                               "a  b"},  // overlong '/'
                      NormCase{"a\xED\xA0\x80"
                               "b",
                               "a   b"},  // encoded surrogate
                      NormCase{"\x80"
                               "Site\xFE",
                               "site"}));

// The lower-casing short cut in norm must agree with full Unicode lower-casing
// for every scalar value. The reference lower-cases with ICU (root locale) and
// then applies the replace-by-space and trim rules.
std::string reference_norm(UChar32 c) {
    // One code point takes at most two UTF-16 units. The unsafe append checks neither the code
    // point nor the room left, so the caller must pass a valid scalar value.
    UChar source[2];
    int32_t source_length = 0;
    U16_APPEND_UNSAFE(source, source_length, c);
    // Lower-casing can lengthen a text: U+0130 becomes i and a combining dot. Should 16 units ever
    // be too few, ICU reports a failure status and the next check catches it.
    UChar lower[16];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t lower_length = u_strToLower(lower, 16, source, source_length, "", &status);
    // No result of norm in the table holds '<' or a capital, so an ICU failure shows up as a
    // mismatch and cannot pass unnoticed.
    if (U_FAILURE(status)) return "<ICU error>";

    std::string out;
    for (int32_t i = 0; i < lower_length;) {
        UChar32 l;
        // Moves i past one or two units, which is why the loop header has no step. A character
        // beyond U+FFFF therefore becomes one space, not two.
        U16_NEXT(lower, i, lower_length, l);
        const bool kept = (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == ' ';
        out += kept ? static_cast<char>(l) : ' ';
    }
    // Trimming comes after the replacement, so spaces made from other characters go too: U+0130
    // gives "i " and ends as "i". A text of spaces alone must return early, since substr would
    // throw on npos.
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string utf8_of(UChar32 c) {
    char bytes[4];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    // The buffer has no terminating zero, so the length must be passed. It also lets U+0000 become
    // a string of one zero byte instead of an empty one.
    return std::string(bytes, static_cast<std::size_t>(length));
}

TEST(NormUnicodeTest, AgreesWithFullLowerCasingForEveryScalarValue) {
    std::vector<std::string> mismatches;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are not scalar values and have no valid UTF-8 form; the table has a case for
        // their encoded bytes.
        if (U_IS_SURROGATE(c)) continue;
        const std::string expected = reference_norm(c);
        const std::string actual = norm(utf8_of(c));
        // The cap only shortens the failure message: a single entry already fails the test.
        if (actual != expected && mismatches.size() < 20) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            mismatches.push_back(std::string(code) + ": \"" + actual + "\" instead of \"" +
                                 expected + "\"");
        }
    }
    EXPECT_TRUE(mismatches.empty()) << ::testing::PrintToString(mismatches);
}

}  // namespace
}  // namespace kestrune
