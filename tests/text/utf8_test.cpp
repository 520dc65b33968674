/*
 * Checks trim() against a table of inputs with their expected results, and is_valid_utf8() against
 * one good text and several kinds of malformed bytes.
 */
#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kestrune::text {
namespace {

struct TrimCase {
    std::string input;
    std::string expected;
};

void PrintTo(const TrimCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, RemovesWhiteSpaceAtBothEndsOnly) {
    EXPECT_EQ(trim(GetParam().input), GetParam().expected);
}

// The last input is the first two bytes of U+2028 (E2 80 A8) without the third: an unfinished
// sequence is text to keep, not white space.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimTest,
    ::testing::Values(TrimCase{"  North ", "North"}, TrimCase{"\t\r\nA B\n", "A B"},
                      TrimCase{"\xC2\xA0No-break\xC2\xA0", "No-break"},        // U+00A0
                      TrimCase{"\xE3\x80\x80Ideographic\xE2\x80\xA8", "Ideographic"},  // U+3000, U+2028
                      TrimCase{"\xC2\x85x\xE2\x80\xAF", "x"},                  // U+0085, U+202F
                      TrimCase{"\xE2\x80\x8B" "zw\xE2\x80\x8B", "\xE2\x80\x8B" "zw\xE2\x80\x8B"},  // U+200B is not White_Space
                      TrimCase{"   ", ""}, TrimCase{"", ""},
                      TrimCase{"a\xFF ", "a\xFF"},  // a bad byte is kept, never fatal
                      TrimCase{"\xE2\x80", "\xE2\x80"}));

TEST(Utf8Test, ValidityRejectsMalformedSequences) {
    // The literal is split before "e" because a hex escape takes in every hex digit that follows
    // it, and "e" is one.
    EXPECT_TRUE(is_valid_utf8("Gr\xC3\xB6\xC3\x9F" "e \xF0\x9F\x98\x80"));
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong '/'
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
    // Decodes to U+110000, the first value beyond the range.
    EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(is_valid_utf8("abc\xE2\x82"));       // truncated
    // A continuation byte with no lead byte before it.
    EXPECT_FALSE(is_valid_utf8("\x80"));
}

}  // namespace
}  // namespace kestrune::text
