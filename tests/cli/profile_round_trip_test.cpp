// Every choice of the first conversion kept in its profile: the profile
// alone, next month, writes the same workbook cell by cell.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_run.hpp"
#include "workbook_reader.hpp"

namespace {

using namespace kestrune::testing;
using nlohmann::json;

// Both sheets, every cell with its value and style; the summary's
// "Generated:" line names the minute of writing, so it is left out.
json workbook_cells(const fs::path& workbook) {
    // The copy is not const: the loops below work on references into it and overwrite the time in
    // place.
    json book = kestrune::testing_workbook::read_workbook(workbook.string());
    for (json& sheet : book.at("sheets")) {
        // is_string comes first because get<std::string> throws on a number or null.
        for (json& row : sheet.at("rows"))
            for (json& value : row)
                if (value.is_string() && value.get<std::string>().starts_with("Generated: "))
                    value = "(the time of writing)";
        // The reader gives the values a second time under "cells", so the time has to be masked
        // here too. Otherwise two runs on either side of a full minute would differ.
        for (auto& [where, cell] : sheet.at("cells").items())
            if (cell.at("value").is_string() &&
                cell.at("value").get<std::string>().starts_with("Generated: "))
                cell["value"] = "(the time of writing)";
    }
    return book;
}

struct RoundTrip {
    // Becomes the end of the test's name, so it must be unique among the cases and hold just
    // letters, digits and underscores.
    const char* name;
    const char* register_file;  // under the test data folder
    // Given to the first command alone; the second has to get them from the profile.
    std::vector<std::string> first_options;
};

// GoogleTest finds this through the namespace of the type and prints the name instead of the
// object's raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class ProfileRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Both commands read the same input, so a difference between the workbooks can come from nothing
// but a choice the profile lost or changed.
TEST_P(ProfileRoundTrip, TheProfileAloneWritesTheFirstWorkbookAgain) {
    const RoundTrip& c = GetParam();
    TempFolder tmp;
    const std::string input = std::string(KESTRUNE_TEST_DATA) + "/" + c.register_file;
    std::vector<std::string> first = {"convert",        input,         "-o", "{tmp}/first.xlsx",
                                      "--save-profile", "{tmp}/p.json"};
    // Appended after the fixed arguments, so a case may bring options in any number.
    first.insert(first.end(), c.first_options.begin(), c.first_options.end());
    Outcome saved = run_cli(first, tmp.path());
    ASSERT_EQ(saved.status, 0) << saved.err;

    Outcome again = run_cli(
        {"convert", input, "--profile", "{tmp}/p.json", "-o", "{tmp}/again.xlsx"}, tmp.path());
    ASSERT_EQ(again.status, 0) << again.err;
    const json expected = workbook_cells(tmp.path() / "first.xlsx");
    // Two workbooks without rows would compare equal and prove nothing, so the first must have
    // some.
    ASSERT_FALSE(expected.at("sheets").at(0).at("rows").empty());
    EXPECT_EQ(workbook_cells(tmp.path() / "again.xlsx"), expected);
}

// The cases differ in what the profile must bring back: where the table starts, how its bytes are
// read, where the facility comes from, and which columns are mapped or carried. In the facility
// case, --rename speaks of a value of the column chosen beside it.
INSTANTIATE_TEST_SUITE_P(
    Choices, ProfileRoundTrip,
    ::testing::Values(
        RoundTrip{"sheet_and_header_row",
                  "sheets/second_sheet_row3.xlsx",
                  {"--sheet", "Register", "--header-row", "3"}},
        RoundTrip{"encoding_and_header_row",
                  "sheets/windows_1252.csv",
                  {"--encoding", "Windows-1252", "--header-row", "3", "--facility", "Werk Süd"}},
        RoundTrip{"facility_column_and_names",
                  "cli/plant.csv",
                  {"--facility-column", "Functional Location", "--rename", "P001-A01-L1=North"}},
        RoundTrip{"no_facility_column",
                  "cli/plant.csv",
                  {"--no-facility-column", "--facility", "Site A", "--carry", "Plant"}},
        RoundTrip{"mapping_and_carried",
                  "cli/plant.csv",
                  {"--unmap", "Product Family", "--map", "OEM=Remarks", "--carry", "Material",
                   "--no-carry", "Qty"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
