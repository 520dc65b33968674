/*
 * Runs CSV text through parse_csv, and UTF-16 files through read_csv_file, and compares the
 * outcome whole: names and cell texts, the wording of a refusal, row numbers or warnings. The
 * tables of cases work alike: a struct holds input and expectation, PrintTo shows its label in a
 * failure, and one parameterized test runs them all. texts_of and refusal_of bring a table or a
 * refusal into a form that can be compared. No state passes between tests: those that need a file
 * write it into a TempFolder of their own.
 */
#include "readers/csv_reader.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "table_matchers.hpp"
#include "temp_folder.hpp"

namespace kestrune {
namespace {

using testing::refusal_of;
using testing::TableTexts;
using testing::texts_of;

struct CsvCase {
    std::string label;
    std::string input;
    // Names first, then the data rows, each as wide as the names.
    TableTexts expected;
};

// GoogleTest finds this through the type of the argument, so it has to stay in the namespace of
// CsvCase; without it a failure would show the raw bytes of the struct.
void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.label; }

class CsvReadTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvReadTest, GivesExactlyTheExpectedTable) {
    EXPECT_EQ(texts_of(parse_csv(GetParam().input)), GetParam().expected);
}

// Two cases are easy to misread. In "x"y" the second quote closes the field, so what follows is
// plain text, its quote included, and the cell is xy". In 3,4,,, there are five fields under three
// columns: the third is the empty cell of Unnamed: 2, and the last two are dropped because they
// are empty. A line of spaces is skipped as blank, but a line of commas is a row.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReadTest,
    ::testing::Values(
        CsvCase{"lf", "a,b\n1,2\n3,4\n", {{"a", "b"}, {{"1", "2"}, {"3", "4"}}}},
        CsvCase{"crlf_without_final_break",
                "a,b\r\n1,2\r\n3,4",
                {{"a", "b"}, {{"1", "2"}, {"3", "4"}}}},
        CsvCase{"cr_only", "a,b\r1,2\r3,4\r", {{"a", "b"}, {{"1", "2"}, {"3", "4"}}}},
        CsvCase{"bom_is_not_part_of_the_first_name",
                "\xEF\xBB\xBFPlant,Serial\nP1,S1\n",
                {{"Plant", "Serial"}, {{"P1", "S1"}}}},
        CsvCase{"quoting",
                "name,note\n\"Pump, main\",\"said \"\"hi\"\"\"\n\"two\r\nlines\",\"\"\n",
                {{"name", "note"}, {{"Pump, main", "said \"hi\""}, {"two\r\nlines", ""}}}},
        CsvCase{"quote_inside_or_after_a_field_stands_for_itself",
                "a,b\n5\" pipe,\"x\"y\"\n",
                {{"a", "b"}, {{"5\" pipe", "xy\""}}}},
        CsvCase{"blank_and_space_only_lines_skipped",
                "\n  \na,b\n\n1,2\n \t \r\n\r3,4\n\n",
                {{"a", "b"}, {{"1", "2"}, {"3", "4"}}}},
        CsvCase{"blank_line_inside_quotes_kept",
                "a,b\n\"x\n\n y\",2\n",
                {{"a", "b"}, {{"x\n\n y", "2"}}}},
        CsvCase{"line_of_commas_is_a_row_of_empty_cells",
                "a,b,c\n,,\n1,2,3\n",
                {{"a", "b", "c"}, {{"", "", ""}, {"1", "2", "3"}}}},
        CsvCase{"short_rows_filled_with_empty_texts",
                "a,b,c\n1\n1,2\n",
                {{"a", "b", "c"}, {{"1", "", ""}, {"1", "2", ""}}}},
        CsvCase{"empty_extra_fields_dropped",
                "a,b,\n1,2,\n3,4,,,\n",
                {{"a", "b", "Unnamed: 2"}, {{"1", "2", ""}, {"3", "4", ""}}}},
        CsvCase{"texts_kept_exactly",
                "a,b,c,d,e,f,g\n NA ,null,N/A,#N/A,NaN,007,  spaced  \n",
                {{"a", "b", "c", "d", "e", "f", "g"},
                 {{" NA ", "null", "N/A", "#N/A", "NaN", "007", "  spaced  "}}}},
        CsvCase{"unnamed_and_duplicate_names",
                "Plant,,Serial,Serial\nP,x,1,2\n",
                {{"Plant", "Unnamed: 1", "Serial", "Serial.1"}, {{"P", "x", "1", "2"}}}},
        CsvCase{"two_names_and_two_commas",
                "Plant,Serial,,\nP,1,,\n",
                {{"Plant", "Serial", "Unnamed: 2", "Unnamed: 3"}, {{"P", "1", "", ""}}}},
        CsvCase{"name_of_spaces_kept", "a,  \n1,2\n", {{"a", "  "}, {{"1", "2"}}}},
        CsvCase{"header_only", "a,b\n", {{"a", "b"}, {}}},
        CsvCase{"empty_file_gives_no_columns", "", {{}, {}}},
        CsvCase{"only_blank_lines_gives_no_columns", "\r\n  \n", {{}, {}}},
        CsvCase{"utf8_kept",
                "Stra\xC3\x9F"
                "e,Ort\nK\xC3\xB6ln,\xE6\x9D\xB1\xE4\xBA\xAC\n",
                {{"Stra\xC3\x9F"
                  "e",
                  "Ort"},
                 {{"K\xC3\xB6ln", "\xE6\x9D\xB1\xE4\xBA\xAC"}}}}));

struct CsvRefusal {
    std::string label;
    std::string input;
    // The whole message, compared character by character, so a change of wording in the reader has
    // to be made here too.
    std::string message;
};

void PrintTo(const CsvRefusal& c, std::ostream* os) { *os << c.label; }

class CsvRefusalTest : public ::testing::TestWithParam<CsvRefusal> {};

TEST_P(CsvRefusalTest, RefusesWithMessage) {
    EXPECT_EQ(refusal_of([] { parse_csv(GetParam().input); }), GetParam().message);
}

// Starts with a space because the cases put "Line" and the number in front of it.
const std::string NOT_UTF8 =
    " is not valid UTF-8 text. In Excel, save the file as \"CSV UTF-8 (Comma delimited)\" and "
    "load that file.";

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRefusalTest,
    ::testing::Values(
        CsvRefusal{"extra_field_with_text", "a,b\n1,2\n1,2,3\n",
                   "Line 3 has 3 fields but the header row has 2."},
        // Lines are those of the file: skipped blank lines and breaks inside
        // quotes count.
        CsvRefusal{"extra_field_line_counts_every_break", "a,b\r\n\"x\ny\",2\r\n\r\n1,2,,4\n",
                   "Line 5 has 4 fields but the header row has 2."},
        CsvRefusal{"unterminated_quote", "a,b\n1,2\n3,\"open\n4,5\n",
                   "Line 3 opens a quoted field that is never closed (a \" is missing or "
                   "stray). The file may also be cut short."},
        CsvRefusal{"latin1_byte",
                   "a,b\nx,y\rGr\xF6\xDF"
                   "e,z\n",
                   "Line 3" + NOT_UTF8},
        CsvRefusal{"truncated_sequence_at_end", "a,b\nx,\xE2\x82", "Line 2" + NOT_UTF8},
        CsvRefusal{"overlong_in_header", "\xC0\xAF,b\n", "Line 1" + NOT_UTF8}));

// Rows as a spreadsheet numbers the file: every line counts, blank or not, a
// record with a quoted line break is one row; blank lines are no data rows.
struct RowNumberCase {
    std::string label;
    std::string input;
    std::size_t header_row;  // as chosen
    std::size_t names_row;   // where the names were found
    // The row in the file of each data row, in table order; a gap between two of them stands for
    // blank rows.
    std::vector<std::size_t> data_rows;
    // How many rows first_rows() holds: in these cases every row of the file, blank ones included.
    std::size_t first_rows;
};

void PrintTo(const RowNumberCase& c, std::ostream* os) { *os << c.label; }

class CsvRowNumberTest : public ::testing::TestWithParam<RowNumberCase> {};

TEST_P(CsvRowNumberTest, NumbersEveryRowOfTheFile) {
    const RowNumberCase& c = GetParam();
    // The empty braces keep the default limits, so the header row is all that is chosen here.
    const SourceTable table = parse_csv(c.input, {}, c.header_row);
    EXPECT_EQ(table.row_numbers().header_row(), c.names_row);
    std::vector<std::size_t> rows;
    for (std::size_t r = 0; r < table.row_count(); ++r) rows.push_back(table.row_numbers().of(r));
    EXPECT_EQ(rows, c.data_rows);
    EXPECT_EQ(table.first_rows().size(), c.first_rows);
    // Guards the index below. names_row counts from 1, so the names stand at names_row - 1.
    ASSERT_GE(table.first_rows().size(), c.names_row);
    EXPECT_EQ(table.first_rows()[c.names_row - 1], table.columns());
}

// In the third case the names are row 2, row 3 is blank, then come data 4, blanks 5 and 6, data 7
// and 8, blank 9 and data 10. Where the chosen row is blank, the names come from the next row that
// is not: row 3 for a choice of 1 in the last case but one, and for a choice of 2 in the last.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRowNumberTest,
    ::testing::Values(
        RowNumberCase{"no_blank_lines", "a,b\n1,2\n3,4\n", 1, 1, {2, 3}, 3},
        RowNumberCase{"blank_line_among_titles", "Title\nSite\n\na,b\n1,2\n", 4, 4, {5}, 5},
        RowNumberCase{"blank_lines_among_data", "t\na,b\n\n1,2\n \t\n\r\n3,4\n5,6\n\n7,8\n", 2,
                      2, {4, 7, 8, 10}, 10},
        RowNumberCase{"quoted_line_break_is_one_row", "a,b\n\"x\ny\",1\n\n2,3\n", 1, 1, {2, 4},
                      4},
        RowNumberCase{"leading_blank_lines_before_the_names", "\n  \na,b\n1,2\n", 1, 3, {4},
                      4},
        RowNumberCase{"chosen_row_blank", "t\n\na,b\n1,2\n", 2, 3, {4}, 4}),
    [](const auto& info) { return info.param.label; });

// Field texts of every length from none to well past the blocks of bytes
// the reader looks at together, in each way a field can be written, read back
// as they were: in the middle and at the end of a record, and at the very end
// of the file, with and without its last line break.
TEST(CsvRoundTripTest, FieldsOfEveryLengthReadBackAsWritten) {
    struct Shape {
        std::string label;
        std::string pattern;  // the text, cut to length
        bool quoted;
        std::string after_quote;  // text written after the closing quote
    };
    // The first pattern starts with a letter, so its quote stands inside the field and cannot open
    // one.
    const std::vector<Shape> shapes = {
        {"plain, quotes inside standing for themselves", "pump \"7-", false, ""},
        {"plain UTF-8", "\xC3\xA9", false, ""},
        {"quoted, with commas, quotes and line breaks", "a,\"b\nc\r\nd\"\"", true, ""},
        {"quoted, text after the closing quote", "q \"x,", true, "tail"},
    };
    for (const Shape& shape : shapes) {
        for (std::size_t length = 0; length <= 40; ++length) {
            // A two-byte character must not be cut in half, or the reader would refuse the text:
            // for that pattern a length of 5 gives 4 bytes.
            std::string value;
            while (value.size() < length) value += shape.pattern;
            // Whole characters of UTF-8 only.
            value.resize(shape.pattern == "\xC3\xA9" ? length / 2 * 2 : length);
            std::string written = value;
            if (shape.quoted) {
                written = "\"";
                for (char c : value) written += c == '"' ? "\"\"" : std::string(1, c);
                written += "\"" + shape.after_quote;
            }
            // At length 3 the last shape has the value q ", which is written as "q """tail and has
            // to be read back as q "tail.
            const std::string read = value + shape.after_quote;
            for (std::string line_break : {"\n", "\r\n", "\r"}) {
                for (bool last_break : {true, false}) {
                    // Puts the field at the start, in the middle and at the end of a record.
                    // Unquoted and at length 0, the second row is just two commas, which is still
                    // a row and not a blank line.
                    const std::string text = "a,b,c" + line_break + written + ",x," + written +
                                             line_break + written + "," + written + "," + written +
                                             (last_break ? line_break : "");
                    // Four shapes, 41 lengths, three line breaks and two endings make 984 tables.
                    // The parentheses around TableTexts are needed because the macro would take
                    // the commas inside the braces as separating its arguments.
                    EXPECT_EQ(
                        texts_of(parse_csv(text)),
                        (TableTexts{{"a", "b", "c"}, {{read, "x", read}, {read, read, read}}}))
                        << shape.label << ", " << length << " bytes, written as: " << text;
                }
            }
        }
    }
}

TEST(CsvLimitTest, RefusesTableBeyondTheCellLimit) {
    // Three rows of two columns (header included) fit in six cells.
    EXPECT_EQ(parse_csv("a,b\n1,2\n3,4\n", {.max_cells = 6}).row_count(), 2u);
    // One row more makes 4 x 2 = 8 cells. The message counts the header among its 4 rows.
    EXPECT_EQ(refusal_of([] { parse_csv("a,b\n1,2\n3,4\n5,6\n", {.max_cells = 6}); }),
              "The table is too large: 4 rows of 2 columns is more than the 6 cells this "
              "program can hold. Split the file into smaller parts.");
}

// As wide as a workbook's sheet: 16,384 columns, the header's names counted as text.
TEST(CsvLimitTest, HeaderHoldsAtMostTheColumnsOfASheet) {
    auto header = [](std::size_t columns) {
        std::string text;
        for (std::size_t i = 0; i < columns; ++i) text += (i ? ",c" : "c") + std::to_string(i);
        return text + "\n";
    };
    // The limit itself is still accepted. The data row has a single field and is filled up to the
    // full width.
    EXPECT_EQ(parse_csv(header(16'384) + "1\n").column_count(), 16'384u);
    EXPECT_EQ(refusal_of([&] { parse_csv(header(16'385) + "1\n"); }),
              "The header row has more than 16,384 fields, more columns than an Excel sheet can "
              "hold. Split the file into smaller parts.");
    // The two names alone are 5 + 6 = 11 bytes, one too many, with no data row needed. The message
    // gives the limit in whole megabytes, so 10 bytes show as 0.
    EXPECT_EQ(refusal_of([] { parse_csv("Plant,Serial\n", {.max_text_bytes = 10}); }),
              "The file holds more than 0 MB of text, more than this program can hold. Split the "
              "file into smaller parts.");
}

}  // namespace
}  // namespace kestrune

namespace kestrune {
namespace {

// UTF-16 text of `ascii`: each byte with a NUL after
// (little endian) or before it (big endian).
std::string utf16(std::string_view ascii, bool little_endian) {
    std::string out;
    // The braces make a string of these two characters. With parentheses the first argument would
    // be taken as a count.
    for (char c : ascii) out += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
}

struct Utf16Case {
    std::string label;
    std::string bytes;
};

void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.label; }

class Utf16CsvTest : public ::testing::TestWithParam<Utf16Case> {};

// A CSV file in UTF-16, with or without its byte-order mark, is read as the
// text it is: never as columns riddled with NULs.
TEST_P(Utf16CsvTest, IsReadAsItsText) {
    testing::TempFolder tmp;
    // Binary mode keeps the bytes as they are, line breaks included. The unnamed stream is closed
    // at the end of the statement, so the file is complete before it is read.
    std::ofstream(tmp.file("register.csv"), std::ios::binary) << GetParam().bytes;
    EXPECT_EQ(texts_of(read_csv_file(tmp.file("register.csv"))),
              (TableTexts{{"Plant", "Serial"}, {{"P1", "S-1"}, {"P2", "S-2"}}}));
}

// Has to stay plain ASCII, since utf16 widens each byte on its own.
const std::string_view UTF16_CSV = "Plant,Serial\r\nP1,S-1\r\nP2,S-2\r\n";

// Without a mark the order has to be told from the bytes themselves: the P of Plant is 50 00 in
// little endian and 00 50 in big endian. A mark must not end up in the first name.
INSTANTIATE_TEST_SUITE_P(
    ByteOrders, Utf16CsvTest,
    ::testing::Values(Utf16Case{"little_endian_without_mark", utf16(UTF16_CSV, true)},
                      Utf16Case{"big_endian_without_mark", utf16(UTF16_CSV, false)},
                      Utf16Case{"little_endian_with_mark", "\xFF\xFE" + utf16(UTF16_CSV, true)},
                      Utf16Case{"big_endian_with_mark", "\xFE\xFF" + utf16(UTF16_CSV, false)}),
    [](const auto& info) { return info.param.label; });

TEST(Utf16CsvTest, CutShortIsRefusedSayingSo) {
    testing::TempFolder tmp;
    // 21 bytes are ten whole characters, "Plant,Seri", and the first half of the eleventh. An even
    // length would end between two characters.
    std::ofstream(tmp.file("register.csv"), std::ios::binary)
        << utf16(UTF16_CSV, true).substr(0, 21);
    EXPECT_EQ(refusal_of([&] { read_csv_file(tmp.file("register.csv")); }),
              "The UTF-16 text is cut short: it ends in the middle of a character.");
}

}  // namespace
}  // namespace kestrune

namespace kestrune {
namespace {

struct SeparatorCase {
    std::string label;
    std::string text;
    // The complete list, so an empty one means that no warning may be given.
    std::vector<std::string> warnings;
};

void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.label; }

class SeparatorWarningTest : public ::testing::TestWithParam<SeparatorCase> {};

// Data rows split by another separator than their header read into the first
// column: the table is read as the file says, with a warning saying so.
TEST_P(SeparatorWarningTest, WarnsWhenMostRowsHoldAnotherSeparator) {
    EXPECT_EQ(parse_csv(GetParam().text).warnings(), GetParam().warnings);
}

// In the first case two of three rows have no semicolon, which is more than half, so the warning
// is given even though the last row fits the header. In a_minority it is one row of two, exactly
// half, and none is given. A header of one column gives no warning either, whatever its rows hold
// in that case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeparatorWarningTest,
    ::testing::Values(
        SeparatorCase{"semicolon_header_over_comma_rows",
                      "Plant;Make;Serial\nP1,ABB,SN1\nP2,ABB,SN2\nP3;ABB;SN3\n",
                      {"The header row is split by semicolons into 3 columns, but 2 of the 3 data "
                       "rows hold no semicolon and were read into the first column alone; they "
                       "hold commas. Save the file with one separator throughout and load it "
                       "again."}},
        SeparatorCase{"comma_header_over_semicolon_rows",
                      "Plant,Make,Serial\nP1;ABB;SN1\n",
                      {"The header row is split by commas into 3 columns, but 1 of the 1 data "
                       "rows hold no comma and were read into the first column alone; they hold "
                       "semicolons. Save the file with one separator throughout and load it "
                       "again."}},
        SeparatorCase{"one_separator_throughout", "Plant;Make\nP1;ABB\nP2;ABB\n", {}},
        // Half the rows or fewer, or rows of one plain field: no doubt.
        SeparatorCase{"a_minority", "Plant;Make\nP1,x\nP2;ABB\n", {}},
        SeparatorCase{"one_field_rows_without_a_separator", "Plant,Make\nP1\nP2\n", {}},
        SeparatorCase{"one_column", "Plant\nP1;x\n", {}}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace kestrune
