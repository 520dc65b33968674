// Files that plant systems export under a workbook's name, each read to
// exactly the expected table. See tests/data/formats/README.md for how each
// file was made.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "readers/read_table.hpp"
#include "table_matchers.hpp"

namespace kestrune {
namespace {

using testing::FileReadTest;
using testing::FileRefusal;
using testing::FileRefusalTest;
using testing::FileTable;
using testing::TableTexts;

// The names as the reader makes them, not as they stand in the file: "Unnamed: 9" is an empty
// heading at position 9, counted from zero, and "Tag.1" is the second column headed "Tag". Each
// row in register_table needs eleven texts to match.
const std::vector<std::string> REGISTER_COLUMNS = {
    "Plant",  "Tag", "Installed", "Commissioned", "Shift start", "In service",
    "Rating", "Qty", "Notes",     "Unnamed: 9",   "Tag.1"};
// A blank row between filled ones stays in the table as a row of empty texts, whereas the CSV
// reader skips a blank line.
const std::vector<std::string> EMPTY_11(11, "");

// LibreOffice's conversions of register_source.xlsx: the same table, but for
// what each format keeps. LibreOffice turns the workbook's truth values into
// =TRUE() formulas with the numbers 1 and 0 as results, and its 2003 XML
// export drops text:tab.
TableTexts register_table(const std::string& notes_2) {
    // Only the notes cell of the second row differs between the formats, so it is the parameter.
    // The other cells fix how values become text: a date without a time of day shows no time, a
    // time alone shows no date, 0.00001 becomes 1e-05 and 1e+15 keeps its exponent, while the 15
    // digits of 123456789012345 are written out. " NA " keeps its spaces and "007" its zeros. The
    // VLV-9 row is expected twice, so equal rows must not be merged, and the cell after "merged
    // note" is empty.
    return {REGISTER_COLUMNS,
            {{"P001", "PMP-001", "2024-01-05", "2024-01-05 13:45:00", "06:30:00", "1", "3.5", "12",
              "Line 1\nLine 2", "x", "dup"},
             {" NA ", "PMP-002", "1999-12-31", "1999-12-31 23:59:59", "00:00:01", "0", "0.1", "-2",
              notes_2, "", "007"},
             EMPTY_11,
             {"P002", "VLV-9", "", "", "", "", "1e-05", "1e+15", "same", "same", "same"},
             {"P002", "VLV-9", "", "", "", "", "1e-05", "1e+15", "same", "same", "same"},
             {"P003", "#DIV/0!", "", "", "", "", "123456789012345", "", "merged note", "", ""}}};
}

// Rows of the tab-separated exports (UTF-16 and UTF-8).
const TableTexts TAB_TEXT_TABLE = {{"Plant", "Equipment", "Description", "Serial"},
                                   {{"1000", "10004711", "Pump\tmain", "007"},
                                    {"1000", "10004712", "Valve\r\nDN 50", " SN 1 "},
                                    {"", "", "", ""},
                                    {"2000", "10004714", "Ölpumpe 𝄞", ""}}};

// Elapsed-time formats show the whole duration, as Excel and LibreOffice do,
// in each format that can hold them (the .xls and .ods by LibreOffice from
// the .xlsx); the last row's time-of-day format, the time of day.
const TableTexts ELAPSED_TABLE = {{"Format", "Value"},
                                  {{"[hh]:mm:ss", "255:10:10"},
                                   {"[h]:mm", "255:10:10"},
                                   {"[mm]:ss", "15310:10"},
                                   {"[ss]", "918610"},
                                   {"[h]:mm:ss.00", "255:10:10"},
                                   {"hh:mm:ss", "15:10:10"}}};

INSTANTIATE_TEST_SUITE_P(ElapsedTime, FileReadTest,
                         ::testing::Values(FileTable{"xls/lo_elapsed.xlsx", ELAPSED_TABLE},
                                           FileTable{"xls/lo_elapsed.xls", ELAPSED_TABLE},
                                           FileTable{"xls/lo_elapsed.ods", ELAPSED_TABLE}));

INSTANTIATE_TEST_SUITE_P(
    Formats, FileReadTest,
    ::testing::Values(
        FileTable{"formats/register.ods", register_table("two  spaces\tand a tab")},
        FileTable{"formats/register_2003.xml", register_table("two  spacesand a tab")},
        FileTable{"formats/features.ods",
                  {{"Name", "Value", "Merged", "Unnamed: 3", "Flag", "Pct"},
                   {{"ab   c\nd\te\nsecond", "1234567", "wide", "", "TRUE", "0.25"},
                    {"rep", "rep", "2024-03-01", "12.5", "TRUE", "12:00:00"},
                    {"rep", "rep", "2024-03-01", "12.5", "TRUE", "12:00:00"},
                    {"", "", "", "", "", ""},
                    {"", "", "", "", "", ""},
                    {"", "", "", "", "", ""},
                    {"last", "", "", "", "", ""}}}},
        FileTable{"formats/excel_2003.xml",
                  {{"Plant", "Tag", "Limits", "Unnamed: 3", "Unnamed: 4", "Raised", "Acked"},
                   {{"P001", "TI-101", "-2.5", "120", "TRUE", "2024-01-05 13:45:00", "06:30:00"},
                    {"", "", "", "", "", "", ""},
                    {"", "#DIV/0!", "1e-05", "1234567", "FALSE", "2024-02-29", ""},
                    {"  spaced\ntwo lines", "", "007", "", "", "", ""}}}},
        FileTable{"formats/sap_spreadsheet.xls",
                  {{"Plant", "Equipment", "Description", "Unnamed: 3", "Serial\u00a0No."},
                   {{"1000", "10004711", "Pump & motor\nLine 2", "", "007"},
                    {"1000", "10004712", "Valve", "DN\u00a050", "Straße 5 €"},
                    {"", "10004713", "Heat exchanger", "", "<none>"},
                    {"2000", "10004714", "Fan unit", "nested", "€€"}}}},
        FileTable{
            "formats/web_export.xls",
            {{"Site", "Asset", "Make"},
             {{"Nord", "Überlauf", "ACME"}, {"Süd", "Kühler", "ACME"}, {"West", "", "ACME"}}}},
        FileTable{"formats/unicode_text.xls", TAB_TEXT_TABLE},
        FileTable{"formats/unicode_text_be.xls", TAB_TEXT_TABLE},
        FileTable{"formats/tab_text.xls", TAB_TEXT_TABLE},
        // LibreOffice's .ods and HTML exports of tests/data/data.csv.xlsx.
        FileTable{"register.ods", {{"Plant", "Serial"}, {{"P1", "S1"}}}},
        FileTable{"register.html", {{"Plant", "Serial"}, {{"P1", "S1"}}}},
        FileTable{"formats/semicolon.csv",
                  {{"Plant", "Description", "Rating"},
                   {{"P001", "Pump; main", "3,5"}, {"P002", "Valve, DN 50", "0,1"}}}}));

INSTANTIATE_TEST_SUITE_P(
    Formats, FileRefusalTest,
    ::testing::Values(
        FileRefusal{"formats/page_without_table.xls",
                    "This file is an HTML page without a table, so it is not an Excel workbook."},
        FileRefusal{"formats/letter.odt",
                    "This file is an OpenDocument file but not a spreadsheet (it holds "
                    "\"application/vnd.oasis.opendocument.text\"), so it is not an Excel "
                    "workbook."},
        // A repeated row with a value is refused where it leaves the sheet,
        // not unrolled two billion times.
        FileRefusal{"formats/repeated_past_sheet.ods",
                    "The sheet has a cell at A1048577, beyond the last cell an Excel sheet can "
                    "hold (XFD1048576). The file is damaged or was not made by a spreadsheet "
                    "program."},
        FileRefusal{"formats/damaged.ods",
                    "The workbook is damaged: its part content.xml is not well-formed XML (line "
                    "1, column 1372: markup that ends before it is closed)." +
                        testing::DAMAGED_ADVICE},
        FileRefusal{"formats/repeated_block.ods",
                    "The table is too large: 1,048,576 rows of 16,384 columns is more than the "
                    "50,000,000 cells this program can hold. Split the file into smaller parts."}));

}  // namespace
}  // namespace kestrune
