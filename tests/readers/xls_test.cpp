// Legacy .xls fixtures read to exactly the expected table, or refused with
// the expected words. tests/data/xls/README.md says how each file was made.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fixtures.hpp"
#include "readers/read_table.hpp"
#include "table_matchers.hpp"

namespace kestrune {
namespace {

using testing::FileRefusal;
using testing::FileTable;
using testing::fixture;
using testing::refusal_of;
using testing::TableTexts;
using testing::texts_of;

class XlsReadTest : public ::testing::TestWithParam<FileTable> {};

TEST_P(XlsReadTest, GivesExactlyTheExpectedTable) {
    EXPECT_EQ(texts_of(read_table(fixture(GetParam().file))), GetParam().expected);
}

class XlsRefusalTest : public ::testing::TestWithParam<FileRefusal> {};

TEST_P(XlsRefusalTest, RefusesWithMessage) {
    EXPECT_EQ(refusal_of(fixture(GetParam().file)), GetParam().message);
}

// The register that the encrypted fixtures hold, `rows` rows of it.
TableTexts plant_serial_register(int rows) {
    TableTexts t{{"Plant", "Serial"}, {}};
    for (int i = 0; i < rows; ++i) {
        char plant[8];
        std::snprintf(plant, sizeof plant, "P%03d", i);
        t.rows.push_back({plant, std::to_string(1000 + i) + ".5"});
    }
    return t;
}

TableTexts protected_register() {
    TableTexts t{{"Plant", "Serial", "Installed"}, {}};
    for (int i = 0; i < 80; ++i) {
        char plant[8], serial[16], date[16];
        std::snprintf(plant, sizeof plant, "P%03d", i);
        std::snprintf(serial, sizeof serial, "SN-%05d", i * 7919 % 100000);
        std::snprintf(date, sizeof date, "2020-01-%02d", 1 + i % 28);
        t.rows.push_back({plant, serial, date});
    }
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Xls, XlsReadTest,
    ::testing::Values(
        // Shared texts split over CONTINUE records (one byte per character,
        // then two), rich and phonetic runs left out; RK, MULRK, NUMBER,
        // LABEL; truth values and errors as cells and as formula results; a
        // formula's text in its STRING record; custom and built-in date and
        // time formats; a chart sheet before the worksheet and a chart inside
        // it, whose records are not cells; a styled empty cell; and the
        // workbook stream named "WORKBOOK".
        FileTable{"xls/records.xls",
                  {{"Plant", "Serial", "Tag", "Count", "Ratio", "Flag", "Result", "When"},
                   {{"Pump-Nr→5x", "42", "1.5", "-7", "0.5", "TRUE", "done", "2024-01-05 12:00:00"},
                    {"Valve", "#N/A", "FALSE", "#DIV/0!", "", "2024-01-05", "3.25", "18:00:00"},
                    {"Ende", "Ωmega 🔧", "", "", "", "", "", ""}}}},
        // LibreOffice: Windows-1252 letters in shared texts, dates, truth
        // values, and the cached results of number, text and error formulas.
        FileTable{"xls/lo_codepage.xls",
                  {{"Plant", "Description", "Cost", "Installed", "Running"},
                   {{"Ærøskøbing", "Überprüfung der Pumpe", "1234.5", "2024-01-05", "TRUE"},
                    {"Straße 7", "€ 5 – «Ventil»", "-2", "1999-12-31 23:59:59", "FALSE"},
                    {"", "", "2469", "xy", "#DIV/0!"}}}},
        // LibreOffice: a chart inside the sheet, merged cells (the text stays
        // in the first cell), the 1904 date system.
        FileTable{"xls/lo_charts.xls",
                  {{"Month", "Pumps", "Notes"},
                   {{"1", "10", "merged note"},
                    {"2", "12", ""},
                    {"3", "14", ""},
                    {"4", "9", ""},
                    {"2024-01-05", "0.25", "after the chart"}}}},
        // Encrypted under Excel's built-in password: by LibreOffice (RC4, a
        // protected structure), and RC4 CryptoAPI with 128- and 40-bit keys;
        // each stream spans several 1024-byte blocks, each with its own key.
        FileTable{"xls/lo_default_password.xls", protected_register()},
        FileTable{"xls/rc4_cryptoapi.xls", plant_serial_register(60)},
        FileTable{"xls/rc4_cryptoapi_40bit.xls", plant_serial_register(60)},
        // Excel 5/95: texts in the workbook's code page (Windows-1251), an
        // RSTRING, a formula's text.
        FileTable{"xls/biff5.xls",
                  {{"Установка", "Номер", "Дата", "Итог"},
                   {{"Насос №1", "17", "2024-01-05", "готово"}, {"Клапан", "2.5", "", "TRUE"}}}},
        // Excel 2.x-4.0 worksheets: number formats by their order in the
        // file, BIFF2's cell attributes and INTEGER record, BIFF4 in the 1904
        // date system.
        FileTable{"xls/biff2.xls",
                  {{"Größe", "Qty", "Date", "Flag", "Result"},
                   {{"M8", "12", "2024-01-05", "TRUE", "ok é"}, {"", "2.5", "", "#NUM!", ""}}}},
        FileTable{
            "xls/biff3.xls",
            {{"Plant", "Installed", "Flag", "Result"},
             {{"Kühler", "2024-01-05", "FALSE", "fine"}, {"P2", "1919-12-26", "#REF!", "12.5"}}}},
        FileTable{
            "xls/biff4.xls",
            {{"Plant", "Installed", "Flag", "Result"},
             {{"Kühler", "2024-01-05", "FALSE", "fine"}, {"P2", "1923-12-27", "#REF!", "12.5"}}}}));

const std::string PASSWORD =
    "This workbook is password-protected; remove the password in Excel and try again.";
const std::string DAMAGED_ADVICE = testing::DAMAGED_ADVICE;

INSTANTIATE_TEST_SUITE_P(
    Xls, XlsRefusalTest,
    ::testing::Values(
        FileRefusal{"xls/rc4_other_password.xls", PASSWORD},
        FileRefusal{"xls/cryptoapi_other_password.xls", PASSWORD},
        FileRefusal{"xls/xor_obfuscated.xls", PASSWORD},
        FileRefusal{"xls/biff5_password.xls", PASSWORD},
        FileRefusal{"xls/charts_only.xls",
                    "The .xls workbook holds no worksheet (only charts or macros), so it has no "
                    "table to read."},
        FileRefusal{"xls/biff4_workbook.xls",
                    "This is an Excel 4.0 workbook of bound sheets, which this program does not "
                    "read. Open it in Excel or LibreOffice and save it as .xlsx, then load that "
                    "file."},
        FileRefusal{"xls/bad_shared_index.xls",
                    "The workbook is damaged: cell A2 refers to shared text 7, which the workbook "
                    "lacks." +
                        DAMAGED_ADVICE},
        FileRefusal{"xls/unknown_error_code.xls",
                    "The workbook is damaged: cell A2 holds error code 99, which Excel does not "
                    "have." +
                        DAMAGED_ADVICE}));

}  // namespace
}  // namespace kestrune
