// Choosing the facility column on the command line: --facility-column and
// --no-facility-column over the proposal, the refusals, inspect's candidates,
// and a profile whose facility column is gone.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_run.hpp"
#include "readers/read_table.hpp"

namespace {

using namespace kestrune::testing;
using nlohmann::json;

void write_text(const fs::path& path, const std::string& text) {
    // Binary mode keeps the line breaks as they are on every platform. The stream is a temporary,
    // so the file is closed by the end of this statement and ready for the program.
    std::ofstream(path, std::ios::binary) << text;
}

// A German plant column, "Werk", which no synonym resembles: the matcher
// proposes "Description" at 53%, a weak guess.
const std::string WERK_REGISTER =
    "Werk,Description,Manufacturer,Model,Serial No\n"
    "P1,Pump,Acme,X1,S1\n"
    "P2,Valve,Beta,V2,S2\n"
    "P3,Motor,Acme,X1,S3\n";

// One column of the written Inventory sheet.
std::vector<std::string> sheet_column(const fs::path& workbook, const std::string& name) {
    // No sheet is named, so this relies on the reader choosing Inventory by default. The summary
    // sheet has to be asked for by name, as the profile test below does.
    const kestrune::SourceTable table = kestrune::read_table(workbook.string());
    std::vector<std::string> values;
    // The cells are copied into strings, so the result stays valid after the local table is gone.
    for (std::size_t r = 0; r < table.row_count(); ++r)
        values.emplace_back(table.cell(r, std::string_view(name)));
    return values;
}

// `name` also becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique in the list. `register_text` must not be null; it may point into
// WERK_REGISTER, which lives as long as the program.
struct FacilityChoice {
    const char* name;
    const char* register_text;  // empty: the plant.csv fixture
    std::vector<std::string> options;
    std::string printed;  // the facility line of the summary
    std::vector<std::string> assets;
    std::vector<std::string> header;  // the Inventory sheet's columns after the ten
};

void PrintTo(const FacilityChoice& c, std::ostream* os) { *os << c.name; }

class FacilityColumnChoice : public ::testing::TestWithParam<FacilityChoice> {};

TEST_P(FacilityColumnChoice, GivesTheAssetNamesOfTheChosenColumn) {
    const FacilityChoice& c = GetParam();
    TempFolder tmp;
    std::string input = "{data}/plant.csv";
    // Looks at the first character: an empty text means the fixture, anything else is written out
    // as this case's own register.
    if (*c.register_text) {
        write_text(tmp.path() / "register.csv", c.register_text);
        input = "{tmp}/register.csv";
    }
    std::vector<std::string> args = {"convert", input, "-o", "{tmp}/out.xlsx"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Outcome run = run_cli(args, tmp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The line break ties the text to the end of its line, so nothing may follow the confidence or
    // the name.
    EXPECT_NE(run.out.find(c.printed + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(sheet_column(tmp.path() / "out.xlsx", "Asset"), c.assets);
    const kestrune::SourceTable sheet = kestrune::read_table((tmp.path() / "out.xlsx").string());
    // Skips the ten master columns and compares the rest, which must be exactly the carried ones.
    // The sheet must have at least ten columns for this start to be valid.
    EXPECT_EQ(std::vector<std::string>(sheet.columns().begin() + 10, sheet.columns().end()),
              c.header);
}

// The confidence of a column chosen by hand is 100%, even for "Werk", which the matcher does not
// propose. With --no-facility-column, Plant is an ordinary column and can be carried, which is
// refused while it is the facility column. It then stands before Qty, as in the source.
INSTANTIATE_TEST_SUITE_P(
    Registers, FacilityColumnChoice,
    ::testing::Values(
        FacilityChoice{"weak_guess_by_default",
                       WERK_REGISTER.c_str(),
                       {},
                       "Facility column: 'Description' (53% confidence)",
                       {"Pump", "Valve", "Motor"},
                       {}},
        FacilityChoice{"weak_guess_corrected",
                       WERK_REGISTER.c_str(),
                       {"--facility-column", "Werk"},
                       "Facility column: 'Werk' (100% confidence)",
                       {"P1", "P2", "P3"},
                       {}},
        FacilityChoice{"the_detected_column_chosen",
                       "",
                       {"--facility-column", "Plant", "--rename", "P001=North"},
                       "Facility column: 'Plant' (100% confidence)",
                       {"North", "P002", "North", "P002"},
                       {"Qty"}},
        FacilityChoice{"no_facility_column",
                       "",
                       {"--no-facility-column", "--facility", "Site A", "--carry", "Plant"},
                       "Facility / Asset Name: 'Site A' for every row",
                       {"Site A", "Site A", "Site A", "Site A"},
                       {"Plant", "Qty"}},
        FacilityChoice{"a_column_also_mapped_to_a_field",
                       "",
                       {"--facility-column", "Functional Location"},
                       "Facility column: 'Functional Location' (100% confidence)",
                       {"P001-A01-L1", "P002-A02-L2", "P001-A03-L3", "P002-A04-L1"},
                       {"Qty"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Options that contradict each other or the file. The status is not a member because all of these
// must exit with 2.
struct FacilityRefusal {
    const char* name;
    std::vector<std::string> options;
    std::string message;
};

void PrintTo(const FacilityRefusal& c, std::ostream* os) { *os << c.name; }

class FacilityOptionRefused : public ::testing::TestWithParam<FacilityRefusal> {};

TEST_P(FacilityOptionRefused, ExitsTwoNamingTheProblem) {
    TempFolder tmp;
    std::vector<std::string> args = {"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx"};
    // GetParam() returns a reference to the same stored case each time, so both iterators belong
    // to one vector.
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    Outcome run = run_cli(args, tmp.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, GetParam().message + "\n");
    // The refusal must come before the output is created, so that no workbook is left behind.
    EXPECT_FALSE(fs::exists(tmp.path() / "out.xlsx"));
}

// "both_options" also passes --facility, which --facility-column refuses on its own in the last
// case. The expected message therefore fixes which check comes first: the two column options
// excluding each other.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacilityOptionRefused,
    ::testing::Values(
        FacilityRefusal{"column_not_in_the_file",
                        {"--facility-column", "Werk"},
                        "Unknown column 'Werk' in --facility-column. Columns in this file: "
                        "'Plant', 'Functional Location', 'Description', 'Manufacturer', "
                        "'Model number', 'ManufSerialNo', 'Material', 'Qty', 'Remarks'."},
        FacilityRefusal{"both_options",
                        {"--facility-column", "Plant", "--no-facility-column", "--facility", "A"},
                        "--facility-column and --no-facility-column exclude each other."},
        FacilityRefusal{"no_column_without_a_name",
                        {"--no-facility-column"},
                        "--no-facility-column gives every row one asset name: add --facility "
                        "NAME."},
        FacilityRefusal{"a_column_and_one_name",
                        {"--facility-column", "Plant", "--facility", "A"},
                        "--facility-column 'Plant' names the rows by its values; --facility is "
                        "for one name for every row."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FacilityColumnInspect, ReportsTheProposalAndTheNextBest) {
    TempFolder tmp;
    write_text(tmp.path() / "register.csv", WERK_REGISTER);
    Outcome run = run_cli({"inspect", "{tmp}/register.csv"}, tmp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const json facility = json::parse(run.out).at("facility");
    EXPECT_EQ(facility.at("column"), "Description");
    EXPECT_EQ(facility.at("confidence"), 53);
    // Stops the test on a wrong count; with an empty list the loop below would pass without
    // checking anything.
    ASSERT_EQ(facility.at("candidates").size(), 3u);
    for (const json& c : facility.at("candidates")) {
        // The proposed column must not be repeated among the alternatives, and none may score
        // higher than it, or the proposal would not be the best match.
        EXPECT_NE(c.at("column"), "Description");
        EXPECT_LE(c.at("score").get<int>(), 53);
    }
}

TEST(FacilityColumnProfile, AChosenColumnIsRememberedAndFallsBackWhenGone) {
    TempFolder tmp;
    write_text(tmp.path() / "november.csv", WERK_REGISTER);
    // The first run saves the profile that both later runs read, so the test ends here if it
    // fails.
    ASSERT_EQ(run_cli({"convert", "{tmp}/november.csv", "-o", "{tmp}/nov.xlsx",
                       "--facility-column", "Werk", "--rename", "P1=North", "--save-profile",
                       "{tmp}/nov.json"},
                      tmp.path())
                  .status,
              0);
    const json profile = json::parse(slurp(tmp.path() / "nov.json"));
    // The profile keeps the column by its name, which is what lets the later run notice that the
    // column is gone.
    EXPECT_EQ(profile.at("facility").at("column"), "Werk");
    // The summary sheet's mapping reference names the column used.
    const kestrune::SourceTable summary =
        kestrune::read_table((tmp.path() / "nov.xlsx").string(), {"Conversion Summary", 1, ""});
    // Every cell is searched, so the test does not depend on where the sheet puts this reference.
    bool named = false;
    for (std::size_t r = 0; r < summary.row_count(); ++r)
        for (std::size_t c = 0; c < summary.column_count(); ++c)
            named = named || summary.cell(r, c) == "Facility col: 'Werk'";
    EXPECT_TRUE(named);

    // Neither the column nor the renaming is given this time. P1 still becomes North, so both come
    // from the profile.
    Outcome again = run_cli(
        {"convert", "{tmp}/november.csv", "-o", "{tmp}/again.xlsx", "--profile", "{tmp}/nov.json"},
        tmp.path());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(sheet_column(tmp.path() / "again.xlsx", "Asset"),
              (std::vector<std::string>{"North", "P2", "P3"}));

    // December's export calls the column "Plant".
    std::string december = WERK_REGISTER;
    // Replaces the four characters of "Werk" at the very start of the header; the rows stay the
    // same, so only the column's name differs from November.
    december.replace(0, 4, "Plant");
    write_text(tmp.path() / "december.csv", december);
    Outcome gone = run_cli(
        {"convert", "{tmp}/december.csv", "-o", "{tmp}/dec.xlsx", "--profile", "{tmp}/nov.json"},
        tmp.path());
    ASSERT_EQ(gone.status, 0) << gone.err;
    // A remembered column that is missing is no error: the run succeeds with the column proposed
    // for this file and says so on stdout.
    EXPECT_NE(gone.out.find("  Facility column 'Werk' is not in this file: now 'Plant' "
                            "(proposed).\n"),
              std::string::npos)
        << gone.out;
    // P1 keeps its own text although the profile renames it to North: the saved names belong to
    // the column "Werk" and are not applied to the values of another one.
    EXPECT_EQ(sheet_column(tmp.path() / "dec.xlsx", "Asset"),
              (std::vector<std::string>{"P1", "P2", "P3"}));
}

}  // namespace
