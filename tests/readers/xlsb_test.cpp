// Excel Binary Workbook fixtures read to exactly the expected table, or
// refused. tests/data/xlsb/README.md says how each file was made.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"
#include "readers/read_table.hpp"
#include "table_matchers.hpp"

namespace kestrune {
namespace {

using testing::fixture;
using testing::refusal_of;
using testing::TableTexts;
using testing::texts_of;

// An empty row between filled ones belongs to the expected table, so a reader that dropped the gap
// would fail here. The last cell, 36:00:00, is longer than a day: it must come out as a duration
// and not wrap round to 12:00:00.
TEST(XlsbRead, GivesEveryCellKindAsTheOtherReadersDo) {
    EXPECT_EQ(texts_of(read_table(fixture("xlsb/cells.xlsb"))),
              (TableTexts{{"Plant", "Serial", "Count", "Flag", "Result", "When"},
                          {{"Pump → main", "42", "1.5", "TRUE", "done", "2024-01-05 12:00:00"},
                           {"Valve 🔧", "#N/A", "0.1", "FALSE", "#DIV/0!", "2024-01-05"},
                           {"", "", "", "", "", ""},
                           {"rich", "", "", "", "3.25", "36:00:00"}}}));
}

TEST(XlsbRead, CountsDatesFrom1904WhenTheWorkbookSaysSo) {
    // For the same day a 1904 serial is 1462 lower than a 1900 one, so counting from the wrong
    // base would turn the second date into 2020-01-04.
    EXPECT_EQ(texts_of(read_table(fixture("xlsb/date1904.xlsb"))),
              (TableTexts{{"Installed"}, {{"1904-01-01"}, {"2024-01-05 00:00:00"}}}));
}

TEST(XlsbRead, RefusesDamageAndAChartSheetFirst) {
    EXPECT_EQ(refusal_of(fixture("xlsb/bad_shared_index.xlsb")),
              "The workbook is damaged: cell A1 refers to shared text 9, which the workbook "
              "lacks." +
                  testing::DAMAGED_ADVICE);
    EXPECT_EQ(refusal_of(fixture("xlsb/truncated_record.xlsb")),
              "The workbook is damaged: its part xl/worksheets/sheet1.bin ends inside a record." +
                  testing::DAMAGED_ADVICE);
    // No damage advice follows this message: the file is intact, and the user can cure it by
    // moving a sheet.
    EXPECT_EQ(refusal_of(fixture("xlsb/chart_first.xlsb")),
              "The first sheet of this workbook is a chart or dialog sheet, not a worksheet. Move "
              "the register's sheet to the front and save again.");
}

}  // namespace
}  // namespace kestrune
