// Choosing the reader by content, the CSV separator fallback and UTF-16 text.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>

#include "error.hpp"
#include "fixtures.hpp"
#include "readers/content_sniffing.hpp"
#include "readers/csv_reader.hpp"
#include "readers/html_reader.hpp"
#include "readers/tab_text_reader.hpp"
#include "table_matchers.hpp"

namespace kestrune {
namespace {

using namespace std::string_literals;
using testing::TableTexts;
using testing::texts_of;

// One opening of a file and the kind it must be judged as. The head has to be a std::string with
// its full length: a UTF-16 head holds zero bytes, so its literal needs the s suffix, or the
// string would end at the first zero.
struct SniffCase {
    std::string name;
    std::string head;
    ContentKind kind;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure, in place of a
// dump of the struct's bytes.
void PrintTo(const SniffCase& c, std::ostream* os) { *os << c.name; }

class SniffTest : public ::testing::TestWithParam<SniffCase> {};

TEST_P(SniffTest, JudgesTheHead) { EXPECT_EQ(sniff_content(GetParam().head), GetParam().kind); }

// The tab must be in the first line that holds text: "tab_header" skips an empty line and finds
// "Plant\tSerial", while "comma_text" has its only tabs in the second line and stays plain text.
INSTANTIATE_TEST_SUITE_P(
    Heads, SniffTest,
    ::testing::Values(
        SniffCase{"spreadsheetml",
                  "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
                  "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">",
                  ContentKind::spreadsheet_xml},
        // Excel's "Web Page" and SAP's HTML name Excel's namespaces too.
        SniffCase{"html_with_office_namespaces",
                  "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
                  "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><body>",
                  ContentKind::html},
        SniffCase{"doctype_html", "\xEF\xBB\xBF<!DOCTYPE HTML>\n<title>x</title>",
                  ContentKind::html},
        SniffCase{"bare_table", "  <TABLE><tr><td>a</td></tr></TABLE>", ContentKind::html},
        SniffCase{"other_xml", "<?xml version=\"1.0\"?><note>hi</note>", ContentKind::markup},
        SniffCase{"utf16le_bom", "\xFF\xFEP\0l\0"s, ContentKind::tab_text},
        SniffCase{"utf16be_bom", "\xFE\xFF\0P\0l"s, ContentKind::tab_text},
        SniffCase{"tab_header", "\r\nPlant\tSerial\nP1\tS1\n", ContentKind::tab_text},
        SniffCase{"comma_text", "Plant,Serial\nP1\tS1\n", ContentKind::text},
        SniffCase{"bom_comma_text", "\xEF\xBB\xBFPlant,Serial\n", ContentKind::text}));

// A whole CSV text and the table expected from it, given as the column names and then the data
// rows.
struct SeparatorCase {
    std::string name;
    std::string text;
    TableTexts expected;
};

void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.name; }

class CsvSeparatorTest : public ::testing::TestWithParam<SeparatorCase> {};

// No separator is passed in, so parse_csv has to find it from the text alone.
TEST_P(CsvSeparatorTest, ReadsWithTheRightSeparator) {
    EXPECT_EQ(texts_of(parse_csv(GetParam().text)), GetParam().expected);
}

// In "semicolons" the row "x;y";1,5 gives two cells, x;y and 1,5: the quoted semicolon does not
// split, and the comma is plain text once semicolons separate. In "one_column" the header has no
// semicolon, so x;y below it stays one cell.
INSTANTIATE_TEST_SUITE_P(
    Texts, CsvSeparatorTest,
    ::testing::Values(
        SeparatorCase{"semicolons", "a;b\n\"x;y\";1,5\n", {{"a", "b"}, {{"x;y", "1,5"}}}},
        SeparatorCase{"tabs", "a\tb\n1\t\n", {{"a", "b"}, {{"1", ""}}}},
        // Semicolons in the data of a comma file are text.
        SeparatorCase{"commas_stay", "a,b\n1;2,3\n", {{"a", "b"}, {{"1;2", "3"}}}},
        SeparatorCase{"quoted_semicolon_header", "\"a;b\"\nx;y\n", {{"a;b"}, {{"x;y"}}}},
        SeparatorCase{"one_column", "name\nx;y\n", {{"name"}, {{"x;y"}}}},
        // Read by semicolons, the quote would open a field that never closes.
        SeparatorCase{"unsplittable_header", "x;\"y\n1\n", {{"x;\"y"}, {{"1"}}}}));

// Takes unsigned values so that bytes above 0x7F can be listed without a narrowing error. The
// length comes from the list, so zero bytes are kept.
std::string bytes(std::initializer_list<unsigned char> list) { return {list.begin(), list.end()}; }

// The pair is stored as the units D834 and DD1E: 0x10000 + 0x34 * 0x400 + 0x11E = 0x1D11E, four
// bytes in UTF-8. The byte order mark picks the order and does not appear in the result.
TEST(TextTableTest, Utf16DecodesBothByteOrders) {
    // "a", tab, U+1D11E (a surrogate pair) little-endian; "a", tab, "ü" big-endian.
    EXPECT_EQ(utf16_to_utf8(bytes({0xFF, 0xFE, 'a', 0, '\t', 0, 0x34, 0xD8, 0x1E, 0xDD})),
              "a\t\xF0\x9D\x84\x9E");
    EXPECT_EQ(utf16_to_utf8(bytes({0xFE, 0xFF, 0, 'a', 0, '\t', 0, 0xFC})), "a\t\xC3\xBC");
}

// The position counts from zero and includes the byte order mark: bytes 0 and 1 are the mark, 2
// and 3 the "a", so the lone surrogate starts at byte 4.
TEST(TextTableTest, DamagedUtf16IsRefusedAtItsByte) {
    // A low surrogate with no high one before it.
    EXPECT_EQ(testing::refusal_of([] {
                  utf16_to_utf8(bytes({0xFF, 0xFE, 'a', 0, 0x1E, 0xDD}));
              }),
              "The UTF-16 text is damaged at byte 4: it is not a valid character there.");
    // Three bytes leave half a unit after the mark, which must be refused and not dropped.
    EXPECT_THROW(utf16_to_utf8(bytes({0xFF, 0xFE, 'a'})), Error);
}

TEST(HtmlCharsetTest, FindsTheDeclaredCharacterSet) {
    EXPECT_EQ(declared_charset("<meta http-equiv=Content-Type content=\"text/html; "
                               "charset=windows-1252\">"),
              "windows-1252");
    // Upper case, blanks around the equals sign and single quotes are all accepted, and the value
    // keeps its own case.
    EXPECT_EQ(declared_charset("<META CHARSET = 'ISO-8859-15'>"), "ISO-8859-15");
    EXPECT_EQ(declared_charset("<?xml version=\"1.0\" encoding=\"UTF-8\"?><html>"), "UTF-8");
    // The bare word in the body declares nothing, so the result is empty.
    EXPECT_EQ(declared_charset("<html><body>charset</body>"), "");
}

}  // namespace
}  // namespace kestrune
