// Workbook fixtures read to exactly the expected table. See tests/data/README.md
// for how each file was made.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "conversion/load_checks.hpp"
#include "conversion/loader.hpp"
#include "fixtures.hpp"
#include "readers/io/zip_archive.hpp"
#include "readers/xlsx_reader.hpp"
#include "table_matchers.hpp"
#include "temp_package.hpp"

namespace kestrune {
namespace {

using testing::FileReadTest;
using testing::FileRefusal;
using testing::FileRefusalTest;
using testing::FileTable;
using testing::fixture;
using testing::refusal_of;
using testing::TableTexts;
using testing::texts_of;

// What differs between the copies of types_source.xlsx that programs saved:
// the truth values in rows 1 and 2, and the cached results of their formula
// and error cells.
struct TypesResults {
    // Index 0 belongs to the P001 row and index 1 to the row below it. A member left out of the
    // initializer stays as two empty strings, which types_source.xlsx relies on for its formulas
    // and errors.
    std::array<std::string, 2> flags{};
    std::array<std::string, 2> formulas{};
    std::array<std::string, 2> errors{};
};

// Builds the table shared by three fixtures: only the Flag, Formula and Error cells of the first
// two data rows come from `r`, and everything else must read the same in each copy.
TableTexts types_table(const TypesResults& r) {
    // There are eleven columns, so the blank row in the middle is written as eleven empty texts;
    // it must stay in the table because filled rows follow it. A column without a name is called
    // after its zero-based position, so the tenth is "Unnamed: 9", and the second "Plant" becomes
    // "Plant.1". Spaces around a text are kept, as in " NA ", and texts such as "N/A" and "null"
    // are not turned into empty ones.
    return {{"Plant", "42", "Date", "When", "Time", "Flag", "Ratio", "Formula", "Error",
             "Unnamed: 9", "Plant.1"},
            {{"P001", "7", "2024-01-05", "2024-01-05 13:45:00", "13:45:00", r.flags[0], "3.5",
              r.formulas[0], r.errors[0], "x", "dup"},
             {" NA ", "-2", "1900-01-01", "1999-12-31 23:59:59", "00:00:01", r.flags[1], "0.1",
              r.formulas[1], r.errors[1], "", "007"},
             std::vector<std::string>(11),
             {"N/A", "1234567", "", "", "", "", "1e-05", "", "", "", "123456789012345"},
             {"null", "1e+15", "", "", "", "", "-0.25", "", "", "", "  spaced  "}}};
}

// Names follow the same rule in each table here: an empty header cell gets an "Unnamed" name, but
// one holding only spaces, as in strict.xlsx, keeps them. In leading_empty.xlsx the empty first
// row supplies three such names, and the row reading "Plant", "Serial" is then plain data.
INSTANTIATE_TEST_SUITE_P(
    Workbooks, FileReadTest,
    ::testing::Values(
        // LibreOffice: shared strings, styles, cached formula results.
        FileTable{"lo_types.xlsx", types_table({.flags = {"TRUE", "FALSE"},
                                                .formulas = {"14", " NA !"},
                                                .errors = {"#DIV/0!", "#N/A"}})},
        // openpyxl: formulas without cached results give empty texts.
        FileTable{"types_source.xlsx", types_table({.flags = {"TRUE", "FALSE"}})},
        // The same in .xls: LibreOffice saves truth values there as formulas,
        // read by their cached results.
        FileTable{"lo_types.xls", types_table({.flags = {"TRUE", "FALSE"},
                                               .formulas = {"14", " NA !"},
                                               .errors = {"#DIV/0!", "#N/A"}})},
        FileTable{"strict.xlsx",
                  {{"Plant", "Tokyo ", "  ", "Serial"},
                   {{"1904-01-01", "1904-01-02 12:00:00", "line\rbreak_x0041_", "2.25"},
                    {"2024-01-05 13:45:00", "Plant", "#REF!", "TRUE"},
                    {"", "", "", ""},
                    {"", "inline", "", ""}}}},
        // Cells out of order, a cell set twice, styled and empty cells that
        // do not widen the table.
        FileTable{"sparse_out_of_order.xlsx",
                  {{"Site", "Unnamed: 1", "Serial"}, {{"", "", ""}, {"a3", "", "c3"}}}},
        // The sheet's first row gives the names even when it is empty.
        FileTable{"leading_empty.xlsx",
                  {{"Unnamed: 0", "Unnamed: 1", "Unnamed: 2"},
                   {{"", "", ""}, {"", "Plant", "Serial"}, {"", "P1", "S1"}}}},
        FileTable{"empty_first_sheet.xlsx", {{}, {}}},
        FileTable{"data.csv.xlsx", {{"Plant", "Serial"}, {{"P1", "S1"}}}},
        FileTable{"register.xlsm", {{"Plant", "Serial"}, {{"P1", "S1"}}}}));

TEST(WorkbookReadTest, EmptyFirstSheetFailsTheSizeCheck) {
    // Reading must succeed here, giving the table without columns or rows that the list above
    // expects; only the later size check turns it down. An exception from the reader would fail
    // this test too.
    EXPECT_FALSE(check_table_size(read_source_table(fixture("empty_first_sheet.xlsx"))));
}

// Shared by an .xls and an .xlsx fixture, so both must be refused in the same words.
const std::string NOT_EXCEL_DOCUMENT =
    "This file is an Office document but not an Excel workbook (perhaps a Word or PowerPoint "
    "file).";

// Messages are compared whole, so a change of wording has to be made here as well. The limits in
// them can be checked: XFD is column 24*676 + 6*26 + 4 = 16,384, so XFE1 lies one column too far,
// while huge_span.xlsx stays inside the sheet but spans 1,048,576 * 16,384 cells, about 17 billion
// against the 50 million allowed.
INSTANTIATE_TEST_SUITE_P(
    Workbooks, FileRefusalTest,
    ::testing::Values(
        FileRefusal{"encrypted.xlsx",
                    "This workbook is password-protected; remove the password in Excel and try "
                    "again."},
        FileRefusal{"word_document.xls", NOT_EXCEL_DOCUMENT},
        FileRefusal{"document.xlsx", NOT_EXCEL_DOCUMENT},
        FileRefusal{"not_workbook.xlsx", "This file is a zip archive, not an Excel workbook."},
        FileRefusal{"truncated.xlsx",
                    "The workbook is damaged: it cannot be opened as a zip package (the list of "
                    "its contents that ends a zip package is missing, as when a file is cut "
                    "short)." +
                        testing::DAMAGED_ADVICE},
        FileRefusal{"bad_xml.xlsx",
                    "The workbook is damaged: its part xl/worksheets/sheet1.xml is not "
                    "well-formed XML (line 1, column 162: an end tag that does not match its start "
                    "tag)." +
                        testing::DAMAGED_ADVICE},
        FileRefusal{"bad_shared_index.xlsx",
                    "The workbook is damaged: cell A1 refers to shared text 3, which the workbook "
                    "lacks." +
                        testing::DAMAGED_ADVICE},
        FileRefusal{"beyond_xfd.xlsx",
                    "The sheet has a cell at XFE1, beyond the last cell an Excel sheet can hold "
                    "(XFD1048576). The file is damaged or was not made by a spreadsheet "
                    "program."},
        FileRefusal{"huge_span.xlsx",
                    "The table is too large: 1,048,576 rows of 16,384 columns is more than the "
                    "50,000,000 cells this program can hold. Split the file into smaller parts."},
        FileRefusal{"register.pdf", "This file is a PDF document, not an Excel workbook."},
        FileRefusal{"empty.xlsx", "The file is empty, so it is not an Excel workbook."},
        FileRefusal{"data.txt",
                    "This file is plain text, not an Excel workbook. If it is a CSV file, give it "
                    "a name ending in .csv and load it again."},
        FileRefusal{"workbook_named.csv",
                    "This file is an Excel workbook or other Office document, not a CSV file. If "
                    "it is a workbook, give it a name ending in .xlsx (or .xls)."}));

// A cell past the sheet's end is refused under the name the file gives it,
// however far past it runs.
struct FarCellCase {
    // Pasted unescaped into an XML attribute, so it must hold no quotes, ampersands or angle
    // brackets.
    std::string reference;
    // The reference as the message shows it: the same text, unless it is long enough to be cut and
    // ended with an ellipsis.
    std::string quoted;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FarCellCase; without it a failing case would be printed as raw bytes.
void PrintTo(const FarCellCase& c, std::ostream* os) { *os << c.reference; }

class FarCellTest : public ::testing::TestWithParam<FarCellCase> {};

TEST_P(FarCellTest, IsRefusedNamedAsInTheFile) {
    // The second row carries no number of its own, so the far cell's place comes from its
    // reference alone and no row number contradicts it. The text is inline, so the sheet needs no
    // shared strings for it.
    const std::string sheet = std::string("<worksheet xmlns=\"") + testing::MAIN_NS +
                              "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                              "<row><c r=\"" +
                              GetParam().reference +
                              "\" t=\"inlineStr\"><is><t>far</t></is></c></row>"
                              "</sheetData></worksheet>";
    // A named variable, so that the package still exists while its path is being read below.
    testing::TempPackage package(sheet);
    // If the sheet loaded after all, refusal_of would return "(no refusal)" and the comparison
    // would fail.
    EXPECT_EQ(refusal_of(package.path()),
              "The sheet has a cell at " + GetParam().quoted +
                  ", beyond the last cell an Excel sheet can hold (XFD1048576). The file is "
                  "damaged or was not made by a spreadsheet program.");
}

// The first two cases each step over one edge by one: XFE1 by column, A1048577 by row. The last is
// past both, and its quoted form keeps the letters and two of the digits before the ellipsis.
INSTANTIATE_TEST_SUITE_P(
    References, FarCellTest,
    ::testing::Values(FarCellCase{"XFE1", "XFE1"}, FarCellCase{"A1048577", "A1048577"},
                      // Past what the reader counts to: still the file's own text.
                      FarCellCase{"A99999999999999", "A99999999999999"},
                      FarCellCase{"ZZZZZZZZZZZZZZ99999999999999999999", "ZZZZZZZZZZZZZZ99…"}));

TEST(ZipLimitsTest, RefusesAnEntryOrPackageThatInflatesPastTheCap) {
    // The styles part of lo_types.xlsx unpacks to 6004 bytes, the parts read before it to 3255.
    auto read_with = [](ZipLimits limits) {
        // Each call opens the archive anew, so nothing counted under one pair of limits carries
        // over to the next.
        ZipArchive archive(fixture("lo_types.xlsx"), limits);
        return read_xlsx(archive);
    };
    // The first limit is for a single part, the second for all parts together. Here 5000 is below
    // the 6004 bytes of the styles part, while the total of 1 << 20 (1,048,576) is far from
    // reached, so the message names the part.
    EXPECT_EQ(refusal_of([&] {
                  read_with(ZipLimits{5000, 1 << 20});
              }),
              "The workbook is too large to read: its part xl/styles.xml "
              "unpacks to more than 5000 bytes. The file may be damaged or a zip bomb.");
    // Now the single-part limit is ample and the total is not: the parts before the styles already
    // come to 3255 bytes, over 3000, so the message names no part.
    EXPECT_EQ(refusal_of([&] {
                  read_with(ZipLimits{1 << 20, 3000});
              }),
              "The workbook is too large to read: its parts unpack to more than 3000 "
              "bytes. The file may be damaged or a zip bomb.");
    // With both limits ample the same file reads to its five data rows, which shows that the
    // refusals above came from the limits and not from the file.
    EXPECT_EQ(read_with(ZipLimits{1 << 20, 1 << 20}).row_count(), 5u);
}

}  // namespace
}  // namespace kestrune
