// Registers as they arrive: the sheet, the header row and the CSV encoding
// chosen, each read to its exact table, and the same files without the
// choice refused as before. tests/data/sheets/README.md says how each file
// was made.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "conversion/load_checks.hpp"
#include "fixtures.hpp"
#include "readers/csv_reader.hpp"
#include "readers/read_table.hpp"
#include "readers/text_encoding.hpp"
#include "table_matchers.hpp"

namespace kestrune {
namespace {

using testing::fixture;
using testing::refusal_of;
using testing::TableTexts;
using testing::texts_of;

// The expected result of reading seven different files, so it must change with all of them.
// FirstRows below also takes its header and data rows by index and needs exactly three data rows
// here.
const TableTexts REGISTER = {{"Plant", "Tag", "Manufacturer", "Model", "Serial No", "Qty"},
                             {{"P001", "PMP-001", "KSB", "Etanorm 50", "SN-1001", "2"},
                              {"P001", "VLV-002", "Samson", "3241", "SN-1002", "1"},
                              {"P002", "MTR-003", "Siemens", "1LE1", "SN-1003", "4"}}};

// The file has its header on row 3. Letters such as "ü" and "°" are single bytes in Windows-1252
// that do not form valid UTF-8, so reading it without the choice ends in a refusal.
const TableTexts GERMAN = {{"Anlage", "Bezeichnung", "Hersteller", "Typ", "Seriennummer", "Menge"},
                           {{"W01", "Kühlwasserpumpe", "KSB", "Etanorm", "SN-2001", "1"},
                            {"W01", "Rührwerk", "Stübbe", "RW-3", "SN-2002", "2"},
                            {"W02", "Durchfluss 5°C", "Endress+Hauser", "Promag", "SN-2003", "1"}}};

const TableTexts RUSSIAN = {
    {"Площадка", "Позиция", "Изготовитель", "Модель", "Серийный номер", "Кол-во"},
    {{"П01", "Насос Н-1", "Гидромаш", "НМ-50", "С-3001", "1"},
     {"П01", "Клапан К-2", "Армалит", "КЗ-10", "С-3002", "3"}}};

// Rows count from 1. The accepted range is 1 to 50; ChoiceRefusalTest tries 0 and 51, one step
// outside each end.
ReadChoices header_at(std::size_t row) { return testing::read_choices("", row, ""); }
ReadChoices sheet(std::string name) { return testing::read_choices(std::move(name), 1, ""); }
// Takes a row as well, because a file can need both choices at once: windows_1252.csv has title
// rows above its header.
ReadChoices encoding(std::string name, std::size_t row = 1) {
    return testing::read_choices("", row, std::move(name));
}

// What loading gives without and with the choice: the reader's refusal, the
// verdict of a check, or "accepted".
std::string load_outcome(const std::string& file, const ReadChoices& choices) {
    // The checks run in a fixed order: reading, then table size, then header. A table without
    // columns must be stopped by the size check, since counting its unnamed columns would say
    // nothing.
    try {
        const SourceTable table = read_table(fixture(file), choices);
        if (!check_table_size(table)) return std::string(TABLE_SIZE_PROBLEM);
        // For title_rows.csv read with row 1 as header, the title fills one cell and the five
        // padding cells are empty, which gives "header: 5 of 6".
        if (const HeaderCheck h = check_header_row(table); !h.accepted)
            return "header: " + std::to_string(h.unnamed_count) + " of " +
                   std::to_string(h.total_cols);
        return "accepted";
    } catch (const Error& e) {
        // A NotUtf8Error arrives here too, as an Error, so its message is the outcome expected for
        // the two files in Windows encodings.
        return e.what();
    }
}

struct ChosenRead {
    std::string file;
    ReadChoices choices;
    TableTexts expected;
    std::string without_choice;    // the outcome of today's reading
    // Rows count from 1, so 0 is free to stand for an empty optional.
    std::size_t suggested_header;  // from the first rows read without a choice; 0: none
};

// GoogleTest finds this overload by argument-dependent lookup and prints the file name for a
// failing case, where it would otherwise dump the bytes of the struct.
void PrintTo(const ChosenRead& c, std::ostream* os) { *os << c.file; }

class ChosenReadTest : public ::testing::TestWithParam<ChosenRead> {};

// Reads the same file twice: with the choice it must give the exact table, and with default
// choices it must still end in the recorded outcome. A new choice therefore cannot quietly change
// how files are read without one.
TEST_P(ChosenReadTest, ReadsTheExactTableWithTheChoiceAndAsBeforeWithout) {
    const ChosenRead& c = GetParam();
    EXPECT_EQ(texts_of(read_table(fixture(c.file), c.choices)), c.expected);
    EXPECT_EQ(load_outcome(c.file, {}), c.without_choice);
}

TEST_P(ChosenReadTest, SuggestsTheHeaderRowFromTheFirstRowsAsRead) {
    const ChosenRead& c = GetParam();
    ReadChoices sheet_and_encoding = c.choices;
    // Only the header row goes back to 1, which is the state before a header has been chosen.
    // Sheet and encoding must stay: without them the first rows would come from another sheet, or
    // the text would not decode at all.
    sheet_and_encoding.header_row = 1;
    const SourceTable table = read_table(fixture(c.file), sheet_and_encoding);
    EXPECT_EQ(suggest_header_row(table.first_rows()).value_or(0), c.suggested_header);
}

// Compared in full with what the reader throws, so a change to its wording has to be made here as
// well.
const std::string NOT_UTF8_LINE_1 =
    "Line 1 is not valid UTF-8 text. In Excel, save the file as \"CSV UTF-8 (Comma delimited)\" "
    "and load that file.";

// Cases on one workbook share their outcome without a choice, since that depends on the file and
// not on the sheet chosen. The "Lists" sheet reads well but has a single column, so no header row
// is suggested for it and 0 is expected. The encoding is given once as "windows-1251" and once as
// "Windows-1252": letter case does not matter there, while it does for sheet names.
INSTANTIATE_TEST_SUITE_P(
    Registers, ChosenReadTest,
    ::testing::Values(
        ChosenRead{"sheets/title_rows.csv", header_at(4), REGISTER, "header: 5 of 6", 4},
        ChosenRead{"sheets/title_rows.xlsx", header_at(4), REGISTER, "header: 5 of 6", 4},
        ChosenRead{"sheets/title_rows.ods", header_at(4), REGISTER, "header: 5 of 6", 4},
        ChosenRead{"sheets/windows_1252.csv", encoding("Windows-1252", 3), GERMAN, NOT_UTF8_LINE_1,
                   3},
        ChosenRead{"sheets/windows_1251.csv", encoding("windows-1251"), RUSSIAN, NOT_UTF8_LINE_1,
                   1},
        ChosenRead{"sheets/cover_chart_register.xlsx", sheet("Register"), REGISTER,
                   std::string(TABLE_SIZE_PROBLEM), 1},
        ChosenRead{"sheets/cover_chart_register.ods", sheet("Register"), REGISTER,
                   std::string(TABLE_SIZE_PROBLEM), 1},
        ChosenRead{"sheets/cover_chart_register.html", sheet("Table 3"), REGISTER,
                   std::string(TABLE_SIZE_PROBLEM), 1},
        ChosenRead{"sheets/cover_register.xml", sheet("Register"), REGISTER,
                   std::string(TABLE_SIZE_PROBLEM), 1},
        ChosenRead{"sheets/cover_chart_register.xlsx",
                   sheet("Lists"),
                   {{"Plant codes"}, {{"P001"}}},
                   std::string(TABLE_SIZE_PROBLEM),
                   0}));

struct SheetListing {
    std::string file;
    // In file order, which the comparison also checks. Empty for a file that offers no choice of
    // sheet.
    std::vector<SheetInfo> sheets;
};

void PrintTo(const SheetListing& c, std::ostream* os) { *os << c.file; }

class SheetListingTest : public ::testing::TestWithParam<SheetListing> {};

TEST_P(SheetListingTest, ListsEverySheetWithItsKindAndVisibility) {
    // Whole lists are compared, so a missing, extra, renamed or reordered sheet fails as much as a
    // wrong kind or flag.
    EXPECT_EQ(RegisterFile(fixture(GetParam().file)).sheets(), GetParam().sheets);
}

constexpr SheetKind WS = SheetKind::worksheet;

// The last flag is true for "Lists" alone, and that sheet can still be chosen and read, as
// ChosenReadTest shows. HTML tables have no names of their own here and are numbered from 1.
INSTANTIATE_TEST_SUITE_P(
    Formats, SheetListingTest,
    ::testing::Values(
        SheetListing{"sheets/cover_chart_register.xlsx",
                     {{"Cover", WS, false},
                      {"Chart", SheetKind::chart, false},
                      {"Register", WS, false},
                      {"Lists", WS, true}}},
        // LibreOffice turns a chart sheet into a sheet holding the chart.
        SheetListing{"sheets/cover_chart_register.ods",
                     {{"Cover", WS, false},
                      {"Chart", WS, false},
                      {"Register", WS, false},
                      {"Lists", WS, true}}},
        SheetListing{"sheets/cover_chart_register.html",
                     {{"Table 1", WS, false}, {"Table 2", WS, false}, {"Table 3", WS, false}}},
        SheetListing{"sheets/cover_register.xml",
                     {{"Cover", WS, false}, {"Register", WS, false}, {"Lists", WS, true}}},
        // Hand-assembled (tests/data/xls, tests/data/xlsb): a chart sheet first.
        SheetListing{"xls/records.xls",
                     {{"Overview", SheetKind::chart, false}, {"Data", WS, false}}},
        SheetListing{"xlsb/chart_first.xlsb",
                     {{"Chart", SheetKind::chart, false}, {"Data", WS, false}}},
        SheetListing{"lo_types.xls", {{"Register", WS, false}, {"Other", WS, false}}},
        // An Excel 2.x worksheet is a file of one sheet.
        SheetListing{"xls/biff2.xls", {}}, SheetListing{"sheets/title_rows.csv", {}}));

TEST(SheetChoice, BinaryWorkbooksReadTheNamedSheetAsTheirOwnFirstSheet) {
    // The same sheet behind a chart sheet, and on its own.
    EXPECT_EQ(texts_of(read_table(fixture("xlsb/chart_first.xlsb"), sheet("Data"))),
              texts_of(read_table(fixture("xlsb/cells.xlsb"))));
    // The register behind the chart is the one read when none is chosen.
    EXPECT_EQ(texts_of(read_table(fixture("xls/records.xls"), sheet("Data"))),
              texts_of(read_table(fixture("xls/records.xls"))));
    // LibreOffice's .xls and .xlsx of one workbook give its second sheet alike.
    const TableTexts other = texts_of(read_table(fixture("lo_types.xls"), sheet("Other")));
    // The second sheet holds a single row, which becomes the header and leaves no data rows.
    EXPECT_EQ(other, (TableTexts{{"not", "read"}, {}}));
    EXPECT_EQ(texts_of(read_table(fixture("lo_types.xlsx"), sheet("Other"))), other);
    // A chart sheet is listed by sheets() and so can be named, but reading it must be refused
    // rather than give an empty table.
    EXPECT_EQ(refusal_of([] { read_table(fixture("xls/records.xls"), sheet("Overview")); }),
              "The sheet 'Overview' is a chart, not a table of cells. Choose one of the "
              "worksheets.");
    // The listing for this file is empty, so the message says there is nothing to choose from
    // instead of naming valid sheets.
    EXPECT_EQ(refusal_of([] { read_table(fixture("xls/biff2.xls"), sheet("Sheet1")); }),
              "This file has no sheets to choose from, so there is no sheet called 'Sheet1'.");
}

struct ChoiceRefusal {
    std::string file;
    ReadChoices choices;
    std::string message;
};

void PrintTo(const ChoiceRefusal& c, std::ostream* os) { *os << c.file; }

class ChoiceRefusalTest : public ::testing::TestWithParam<ChoiceRefusal> {};

// The message is compared word for word, so the order and quoting of the valid names in it are
// part of what is tested.
TEST_P(ChoiceRefusalTest, RefusesAChoiceTheFileCannotHaveNamingTheValidOnes) {
    const ChoiceRefusal& c = GetParam();
    EXPECT_EQ(refusal_of([&] { read_table(fixture(c.file), c.choices); }), c.message);
}

// Sheet names must match whole and in letter case: "register" does not find 'Register', and the
// start of a longer name does not find that name. An apostrophe inside a name is doubled in the
// message, so a name ending in one closes with three. Row 51 is refused for the limit of 50, not
// for the length of the file, and gets the same message as row 0.
INSTANTIATE_TEST_SUITE_P(
    Choices, ChoiceRefusalTest,
    ::testing::Values(
        ChoiceRefusal{"sheets/cover_chart_register.xlsx", sheet("register"),
                      "This file has no sheet called 'register'. Its sheets are: 'Cover', 'Chart', "
                      "'Register', 'Lists'."},
        ChoiceRefusal{"sheets/cover_chart_register.xlsx", sheet("Chart"),
                      "The sheet 'Chart' is a chart, not a table of cells. Choose one of the "
                      "worksheets."},
        ChoiceRefusal{"sheets/numbered_names.xlsx", sheet("Seamus O'"),
                      "This file has no sheet called 'Seamus O'''. Its sheets are: 'Register', "
                      "'Seamus O''Reilly', '1'."},
        ChoiceRefusal{"sheets/cover_chart_register.html", sheet("Table 4"),
                      "This file has no sheet called 'Table 4'. Its sheets are: 'Table 1', "
                      "'Table 2', 'Table 3'."},
        ChoiceRefusal{"sheets/title_rows.csv", sheet("Register"),
                      "This file has no sheets to choose from, so there is no sheet called "
                      "'Register'."},
        ChoiceRefusal{"sheets/windows_1252.csv", encoding("Latin-1"),
                      "There is no encoding called 'Latin-1'. The encodings are: 'UTF-8', "
                      "'Windows-1252', 'Windows-1250', 'Windows-1251', 'ISO-8859-15', "
                      "'Shift_JIS', 'GB18030'."},
        // Byte 0xFC is "ü" in Windows-1252 but no character of Shift_JIS on its own.
        ChoiceRefusal{"sheets/windows_1252.csv", encoding("Shift_JIS"),
                      "Line 1 cannot be read as Shift_JIS: the file is in another encoding."},
        ChoiceRefusal{"sheets/title_rows.xlsx", encoding("Windows-1252"),
                      "Only CSV files are read in a chosen encoding; this file is read as a "
                      "workbook."},
        ChoiceRefusal{"sheets/title_rows.xlsx", header_at(51),
                      "The header row must be one of the first 50 rows."},
        ChoiceRefusal{"sheets/title_rows.csv", header_at(0),
                      "The header row must be one of the first 50 rows."}));

// The blank third row stays as an empty entry, so an index into the first rows plus one is the row
// number in the sheet.
TEST(FirstRows, KeepTheSheetFromRowOneWhicheverRowIsTheHeader) {
    const SourceTable::Rows expected = {{"报表导出人：张三"},
                                        {"报表导出时间：2024-05-01 10:00"},
                                        {},
                                        REGISTER.columns,
                                        REGISTER.rows[0],
                                        REGISTER.rows[1],
                                        REGISTER.rows[2]};
    EXPECT_EQ(read_table(fixture("sheets/title_rows.xlsx"), header_at(4)).first_rows(), expected);
    // Read with the default header row, yet equal to the read with row 4 above: the choice of
    // header must not shift or shorten the first rows.
    EXPECT_EQ(read_table(fixture("sheets/title_rows.ods")).first_rows(), expected);
    // A CSV record keeps all its fields, the padding commas' empty ones too.
    const SourceTable::Rows csv =
        read_table(fixture("sheets/title_rows.csv"), header_at(2)).first_rows();
    // An ASSERT, because csv[6] below would be out of bounds in a shorter result. Seven is three
    // rows above the header, the header and three data rows.
    ASSERT_EQ(csv.size(), 7u);
    EXPECT_EQ(csv[0], (std::vector<std::string>{"报表导出人：张三", "", "", "", "", ""}));
    EXPECT_EQ(csv[6], REGISTER.rows[2]);
}

TEST(FirstRows, StopAtTheFiftiethRow) {
    std::string text = "Name,Value\n";
    // With the header line this makes 61 records. The header is row 1 and n1 is row 2, so row 50
    // is n49.
    for (int i = 1; i <= 60; ++i) text += "n" + std::to_string(i) + "," + std::to_string(i) + "\n";
    const SourceTable table = parse_csv(text);
    ASSERT_EQ(table.first_rows().size(), MAX_HEADER_ROW);
    EXPECT_EQ(table.first_rows().back(), (std::vector<std::string>{"n49", "49"}));
}

TEST(HeaderRow, RowsAboveLeaveOutTheirWidthAndNamesFollowTheUsualRules) {
    // A title reaching column E above a four-column table; the chosen row
    // has a blank and a repeated name, named as in row 1.
    const std::string text =
        "Report,,,,wide title\n"
        "Plant,,Serial,Serial\n"
        "P1,x,S1,S2\n";
    // The number in "Unnamed: 1" is the column's index from 0, so the second column gets 1. The
    // second "Serial" becomes "Serial.1". The title's fifth column adds nothing to the table.
    const TableTexts expected = {{"Plant", "Unnamed: 1", "Serial", "Serial.1"},
                                 {{"P1", "x", "S1", "S2"}}};
    EXPECT_EQ(texts_of(parse_csv(text, {}, 2)), expected);
    // A header row past the last row leaves no table, which the size check refuses.
    EXPECT_EQ(parse_csv(text, {}, 5).column_count(), 0u);
    // The three lines are still kept although there is no table, so a better header row can be
    // picked from them.
    EXPECT_EQ(parse_csv(text, {}, 5).first_rows().size(), 3u);
}

// The title has a comma and no semicolon. Were the separator taken from it, "Anlage;Typ" would
// stay one cell and the table would have one column instead of two.
TEST(HeaderRow, SemicolonsAreFoundInTheHeaderRowNotInTheTitleAbove) {
    const std::string text = "Inventarliste, Stand Mai\nAnlage;Typ\nW01;Pumpe\n";
    EXPECT_EQ(texts_of(parse_csv(text, {}, 2)),
              (TableTexts{{"Anlage", "Typ"}, {{"W01", "Pumpe"}}}));
}

// Feeds rows straight to suggest_header_row, without a file or a reader, so each layout tests the
// rule alone.
struct Suggestion {
    std::string layout;
    SourceTable::Rows rows;
    std::size_t expected;  // 0: none
};

void PrintTo(const Suggestion& c, std::ostream* os) { *os << c.layout; }

class SuggestionTest : public ::testing::TestWithParam<Suggestion> {};

TEST_P(SuggestionTest, IsTheFirstRowThatPassesTheHeaderCheckAndHoldsMostlyNames) {
    EXPECT_EQ(suggest_header_row(GetParam().rows).value_or(0), GetParam().expected);
}

const std::vector<std::string> NAMES = {"Plant", "Tag", "Make", "Serial"};
const std::vector<std::string> DATA = {"P1", "PMP-1", "KSB", "S-1"};

// A row needs more names than values: "Plant", "12", "Tag", "5%" is two against two and is passed
// over, and so is "Stand:" beside a date. A single filled cell is not enough either, which rules
// out titles and one-column lists.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SuggestionTest,
    ::testing::Values(
        Suggestion{"clean header", {NAMES, DATA}, 1},
        Suggestion{"title, date and a blank row",
                   {{"Inventarliste für Werk Nord"}, {"Stand:", "2024-05-01"}, {}, NAMES, DATA},
                   4},
        // Two of four named is refused, as row 1 would be.
        Suggestion{"grouped header", {{"General", "", "Technical", ""}, NAMES, DATA}, 2},
        Suggestion{"column numbers above the names", {{"1", "2", "3", "4"}, NAMES, DATA}, 2},
        Suggestion{
            "dates and amounts", {{"Exported", "2024-05-01", "13:45", "1,234.5"}, NAMES, DATA}, 2},
        Suggestion{"half the cells are values", {{"Plant", "12", "Tag", "5%"}, NAMES}, 2},
        Suggestion{"numbers only", {{"1", "2"}, {"3", "4"}}, 0},
        Suggestion{"one column", {{"Name"}, {"x"}}, 0}, Suggestion{"nothing", {}, 0}));

// Fifty one-cell rows, none of them fit to be a header, push the names to index 50, which is row
// 51 and out of reach. Put at index 49 they are row 50, the last one looked at.
TEST(Suggestion, LooksNoFurtherThanTheFiftiethRow) {
    SourceTable::Rows rows(50, std::vector<std::string>{"title"});
    rows.push_back(NAMES);
    EXPECT_EQ(suggest_header_row(rows), std::nullopt);
    rows[49] = NAMES;
    EXPECT_EQ(suggest_header_row(rows), 50u);
}

// FAIL returns from the test without throwing, so the handler below cannot hide it. Another type
// of exception is not caught here and fails the test as well.
TEST(NotUtf8, CarriesTheOffendingLineAsItIsToShowInTheChosenEncoding) {
    try {
        read_table(fixture("sheets/windows_1251.csv"));
        FAIL() << "read as UTF-8";
    } catch (const NotUtf8Error& e) {
        EXPECT_EQ(e.line(), 1u);
        // The exception keeps the raw bytes of the line, without its line ending, so the same line
        // can be shown in one encoding after another.
        EXPECT_EQ(decoded_as(e.line_bytes(), "Windows-1251"),
                  "Площадка,Позиция,Изготовитель,Модель,Серийный номер,Кол-во");
        // A wrong single-byte encoding need not fail: it can give readable but senseless letters,
        // so a person has to judge the preview.
        EXPECT_EQ(decoded_as(e.line_bytes(), "Windows-1252"),
                  "Ïëîùàäêà,Ïîçèöèÿ,Èçãîòîâèòåëü,Ìîäåëü,Ñåðèéíûé íîìåð,Êîë-âî");
        // An unknown encoding name gives an empty optional here, whereas read_table refuses one
        // with a message.
        EXPECT_EQ(decoded_as(e.line_bytes(), "EBCDIC"), std::nullopt);
    }
}

}  // namespace
}  // namespace kestrune
