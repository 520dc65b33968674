/*
 * Checks how the sheet that holds the register is found in a workbook with several sheets. The
 * first test runs real files through the whole path: RegisterFile lists the sheets,
 * survey_sheets() measures them, and propose_sheet() returns an index into that survey, or
 * nothing. The second feeds surveys made by hand to propose_sheet(), to pin down how header match
 * and size are weighed.
 */
#include "conversion/sheet_survey.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "readers/read_table.hpp"

namespace kestrune {
namespace {

struct ProposalCase {
    const char* file;
    const char* proposed;  // the sheet that holds the register
    std::size_t rows;
};

void PrintTo(const ProposalCase& c, std::ostream* os) { *os << c.file; }

class SheetProposal : public ::testing::TestWithParam<ProposalCase> {};

// Workbooks saved by openpyxl and by LibreOffice whose first sheet is a cover.
TEST_P(SheetProposal, FindsTheRegisterBehindTheCover) {
    const std::string path = std::string(KESTRUNE_TEST_DATA "/sheets/") + GetParam().file;
    RegisterFile file(path);
    const std::vector<SheetSurvey> survey = survey_sheets(file, file.sheets());
    const auto proposed = propose_sheet(survey);
    // Stops the test here, because dereferencing an empty optional below would be undefined
    // behaviour.
    ASSERT_TRUE(proposed.has_value());
    const SheetSurvey& sheet = survey[*proposed];
    EXPECT_EQ(sheet.name, GetParam().proposed);
    EXPECT_EQ(sheet.rows, GetParam().rows);
    EXPECT_EQ(sheet.columns, 6u);
    EXPECT_EQ(proposal_reason(sheet), "Sheet '" + sheet.name + "' proposed: it holds the table (" +
                                          std::to_string(GetParam().rows) +
                                          " rows × 6 columns; its header names " +
                                          std::to_string(sheet.fields_named) + " fields).");
    // The expected text above takes this number from the survey itself, so it needs a bound of its
    // own.
    EXPECT_GT(sheet.fields_named, 3u);
    // The register must win by its header alone, not by the row count that settles a tie.
    for (const SheetSurvey& other : survey) {
        if (other.name != sheet.name) {
            EXPECT_LT(other.header_match, sheet.header_match);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Workbooks, SheetProposal,
                         ::testing::Values(ProposalCase{"cover_chart_register.xlsx", "Register", 3},
                                           ProposalCase{"cover_chart_register.ods", "Register", 3},
                                           ProposalCase{"cover_register.xml", "Register", 3}));

TEST(SheetProposal, OfTwoSheetsWithTheSameHeaderTakesTheLargerAndNeverAnEmptyOne) {
    std::vector<SheetSurvey> survey = {{"Empty", false, 0, 0, 1, 0, 0},
                                       {"Sample", true, 10, 6, 1, 400, 5},
                                       {"Register", true, 5000, 6, 1, 400, 5},
                                       {"Notes", true, 20000, 1, 1, 0, 0}};
    // "Sample" and "Register" tie at 400, so 5,000 rows beat 10. "Notes" has 20,000 rows but a
    // header match of 0, so its size does not help it.
    EXPECT_EQ(propose_sheet(survey), 2u);
    survey[1].header_match = 450;  // a header that names the fields better
    EXPECT_EQ(propose_sheet(survey), 1u);
    EXPECT_EQ(propose_sheet({survey[0], survey[3]}), std::nullopt) << "no sheet names a field";
    EXPECT_EQ(sheet_size_text(survey[2]), "5,000 rows × 6 columns");
    EXPECT_EQ(sheet_size_text(survey[3]), "20,000 rows × 1 column");
}

}  // namespace
}  // namespace kestrune
