/*
 * Checks the functions that turn a cell's stored value into the text a table shows, using plain
 * values and no workbook file. A number format, given by its code or its built-in id, is reduced
 * to a NumberFormatKind, and that kind tells the serial and ISO date functions which parts to
 * show. The larger groups are tables of cases: a struct pairs input with expected result, PrintTo
 * labels it in a failure, and one TEST_P body runs for each entry.
 */
#include "readers/cell_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace kestrune {
namespace {

struct NumberCase {
    double value;
    std::string text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the struct's
// namespace; without it a failing case is printed as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.text; }

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, IntegersPlainOthersShortestRoundTrip) {
    EXPECT_EQ(number_text(GetParam().value), GetParam().text);
}

// 999999999999999 stays plain, while 1e15 goes over to an exponent. Negative zero loses its sign,
// and 0.1 + 0.2 needs all 17 digits, since fewer would read back as a different double.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextTest,
    ::testing::Values(NumberCase{42, "42"}, NumberCase{-2, "-2"}, NumberCase{-0.0, "0"},
                      NumberCase{3.5, "3.5"}, NumberCase{0.1, "0.1"},
                      NumberCase{0.1 + 0.2, "0.30000000000000004"}, NumberCase{1e-05, "1e-05"},
                      NumberCase{999999999999999, "999999999999999"}, NumberCase{1e15, "1e+15"},
                      NumberCase{-1234567.25, "-1234567.25"}));

struct FormatCase {
    std::string code;
    NumberFormatKind kind;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.code; }

class NumberFormatKindTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormatKindTest, FindsDateAndTimeTokensOutsideQuotesAndBrackets) {
    EXPECT_EQ(number_format_kind(GetParam().code), GetParam().kind);
}

using K = NumberFormatKind;
// Letters that look like date tokens must not count inside quotes ("days"), after a backslash
// (0\d) or in a colour such as [Red]. A bracket means elapsed time only when it repeats one unit:
// [HH] does, but [hm] does not, so [hm]:ss is a plain time through its ss.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFormatKindTest,
    ::testing::Values(
        FormatCase{"General", K::number}, FormatCase{"0.00E+00", K::number},
        FormatCase{"#,##0.00;[Red]-#,##0.00", K::number}, FormatCase{"0 \"days\"", K::number},
        FormatCase{"0\\d", K::number}, FormatCase{"[$-409]#,##0", K::number},
        FormatCase{"_-* #,##0_-", K::number}, FormatCase{"yyyy-mm-dd", K::date},
        FormatCase{"DD/MM/YYYY", K::date}, FormatCase{"mmm yy", K::date},
        FormatCase{"[$-409]mmmm d, yyyy;@", K::date}, FormatCase{"hh:mm", K::time},
        FormatCase{"[h]:mm:ss", K::elapsed_hours}, FormatCase{"[HH]:MM", K::elapsed_hours},
        FormatCase{"[h]:mm:ss.00", K::elapsed_hours}, FormatCase{"[mm]:ss", K::elapsed_minutes},
        FormatCase{"[m]:ss.0", K::elapsed_minutes}, FormatCase{"[ss]", K::elapsed_seconds},
        FormatCase{"[Red][h]:mm", K::elapsed_hours}, FormatCase{"[hm]:ss", K::time},
        FormatCase{"mm:ss", K::time}, FormatCase{"h AM/PM", K::time},
        FormatCase{"yyyy-mm-dd hh:mm:ss", K::date_time}, FormatCase{"d-mmm-yy h:mm", K::date_time},
        FormatCase{"\"Due \"yyyy", K::date}));

TEST(NumberFormatKindTest, BuiltInIds) {
    // Built-in formats are known by id alone, with no code to scan. Id 49 is the text format and
    // counts as number, so its cells are never turned into dates.
    EXPECT_EQ(builtin_number_format_kind(0), K::number);
    EXPECT_EQ(builtin_number_format_kind(4), K::number);
    EXPECT_EQ(builtin_number_format_kind(14), K::date);
    EXPECT_EQ(builtin_number_format_kind(17), K::date);
    EXPECT_EQ(builtin_number_format_kind(20), K::time);
    EXPECT_EQ(builtin_number_format_kind(22), K::date_time);
    EXPECT_EQ(builtin_number_format_kind(46), K::elapsed_hours);
    EXPECT_EQ(builtin_number_format_kind(49), K::number);
}

struct SerialCase {
    double serial;
    bool date1904;
    NumberFormatKind kind;
    // Empty when the serial has no text under this kind.
    std::optional<std::string> text;
};

// The stream's default six digits shorten the serial, so 45296.5729166667 is labelled 45296.6;
// look up the exact value in the case list.
void PrintTo(const SerialCase& c, std::ostream* os) {
    *os << c.serial << (c.date1904 ? " (1904)" : "") << " -> " << c.text.value_or("none");
}

class SerialDateTextTest : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialDateTextTest, ShowsWhatExcelShows) {
    EXPECT_EQ(serial_date_text(GetParam().serial, GetParam().date1904, GetParam().kind),
              GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SerialDateTextTest,
    ::testing::Values(
        SerialCase{45296, false, K::date, "2024-01-05"},
        SerialCase{45296.5729166667, false, K::date_time, "2024-01-05 13:45:00"},
        SerialCase{45296.5729166667, false, K::time, "13:45:00"},
        SerialCase{45296.5729166667, false, K::date, "2024-01-05"},
        // Excel's phantom leap day and the serials before it.
        SerialCase{1, false, K::date, "1900-01-01"}, SerialCase{59, false, K::date, "1900-02-28"},
        SerialCase{60, false, K::date, "1900-02-29"}, SerialCase{61, false, K::date, "1900-03-01"},
        SerialCase{0, false, K::date, "1900-01-00"}, SerialCase{0, true, K::date, "1904-01-01"},
        SerialCase{43830, true, K::date, "2024-01-01"},
        // To the nearest second, carrying into the next day.
        SerialCase{45296.999999, false, K::date_time, "2024-01-06 00:00:00"},
        SerialCase{0.5, false, K::time, "12:00:00"},
        SerialCase{2958465, false, K::date, "9999-12-31"},
        SerialCase{2958466, false, K::date, std::nullopt},
        // Past 9999-12-31 23:59:59 only by rounding: still no date.
        SerialCase{2958465.99999999, false, K::date_time, std::nullopt},
        SerialCase{2958465.99999999, true, K::date, std::nullopt},
        SerialCase{-1, false, K::date, std::nullopt},
        // Elapsed time shows the whole duration in the first unit, as Excel
        // and LibreOffice do: 10.632 days is 255 hours and a bit, not 15:10.
        SerialCase{10.632060185185185, false, K::elapsed_hours, "255:10:10"},
        SerialCase{10.632060185185185, true, K::elapsed_hours, "255:10:10"},
        SerialCase{10.632060185185185, false, K::elapsed_minutes, "15310:10"},
        SerialCase{10.632060185185185, false, K::elapsed_seconds, "918610"},
        SerialCase{0.25, false, K::elapsed_hours, "6:00:00"},
        SerialCase{-1.5, false, K::elapsed_hours, "-36:00:00"},
        SerialCase{1e300, false, K::elapsed_hours, std::nullopt}));

TEST(IsoDateTextTest, StoredDatesInTheSameTexts) {
    // Under the number kind the value itself decides: midnight is left out, any other time is
    // shown. Under date_time midnight stays.
    EXPECT_EQ(iso_date_text("2024-01-05T13:45:00Z", K::number), "2024-01-05 13:45:00");
    EXPECT_EQ(iso_date_text("2024-01-05T00:00:00", K::number), "2024-01-05");
    EXPECT_EQ(iso_date_text("2024-01-05T00:00:00", K::date_time), "2024-01-05 00:00:00");
    EXPECT_EQ(iso_date_text("2024-01-05T13:45:10.250", K::time), "13:45:10");
    EXPECT_EQ(iso_date_text("2024-01-05T13:45:10.5", K::date_time), "2024-01-05 13:45:11");
    // Rounding comes before the choice to leave midnight out: 23:59:59.7 becomes midnight of the
    // next day, and then only the new date is shown.
    EXPECT_EQ(iso_date_text("2023-12-31T23:59:59.7", K::number), "2024-01-01");
    EXPECT_EQ(iso_date_text("2024-02-28T23:59:59.9", K::date_time), "2024-02-29 00:00:00");
    EXPECT_EQ(iso_date_text("2024-01-05", K::date), "2024-01-05");
    EXPECT_EQ(iso_date_text("05.01.2024", K::date), std::nullopt);
    EXPECT_EQ(iso_date_text("2024-02-29", K::date), "2024-02-29");
}

// Texts shaped like a date that name no day of the years 1 to 9999: the cell
// keeps them as stored, never a made-up date.
TEST(IsoDateTextTest, NoDateForWhatIsNotOne) {
    // The first and last entries carry fractions that round up: rounding must neither rescue an
    // invalid date nor step past the year 9999.
    for (const char* stored :
         {"0000-00-00T00:00:00.9", "0000-01-01", "2024-00-10", "2024-13-01", "2024-01-00",
          "2023-02-29", "2024-04-31", "2024-01-05T24:00:00", "2024-01-05T13:60:00",
          "2024-01-05T13:45:60", "9999-12-31T23:59:59.9"})
        EXPECT_EQ(iso_date_text(stored, K::date_time), std::nullopt) << stored;
}

TEST(StoredNumberTest, OnlyFiniteNumbersWrittenWhole) {
    EXPECT_EQ(stored_number("42"), 42.0);
    EXPECT_EQ(stored_number("-1.5e3"), -1500.0);
    // C's strtod would take a number from most of these, including the hexadecimal 0x10 and the 12
    // before a trailing space, so a bare call to it would not pass.
    for (const char* stored : {"NaN", "nan", "inf", "-INF", "infinity", "1e999", "", "12 ", "0x10"})
        EXPECT_EQ(stored_number(stored), std::nullopt) << stored;
}

}  // namespace
}  // namespace kestrune
