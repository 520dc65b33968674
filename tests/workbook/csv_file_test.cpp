// The CSV files the program writes open in a spreadsheet as the texts they
// hold: a field that would be taken for a formula is neutralised.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "workbook/csv_file.hpp"

namespace kestrune {
namespace {

struct FieldCase {
    std::string text;
    std::string line;  // the data line csv_text writes for it
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.text; }

class CsvField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvField, IsWrittenSoThatNoSpreadsheetEvaluatesIt) {
    const std::array<std::string_view, 1> columns = {"Value"};
    const std::string text = GetParam().text;
    const CsvRows rows{columns, 1, [&](std::size_t, std::size_t) { return text; }};
    EXPECT_EQ(csv_text(rows), "\xEF\xBB\xBFValue\r\n" + GetParam().line + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CsvField,
    ::testing::Values(FieldCase{"=HYPERLINK(\"http://x\",\"y\")",
                                "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
                      FieldCase{"+SUM(A1:A9)", "'+SUM(A1:A9)"}, FieldCase{"-1+1", "'-1+1"},
                      FieldCase{"@SUM(A1)", "'@SUM(A1)"}, FieldCase{"\t=1", "'\t=1"},
                      FieldCase{"\r=1", "\"'\r=1\""}, FieldCase{"-", "'-"},
                      // Anywhere but at the start, and every other text, as it is.
                      FieldCase{"SN=1", "SN=1"}, FieldCase{" =1", " =1"}, FieldCase{"", ""},
                      FieldCase{"Pump, main", "\"Pump, main\""}, FieldCase{"'quoted", "'quoted"}));

}  // namespace
}  // namespace kestrune
