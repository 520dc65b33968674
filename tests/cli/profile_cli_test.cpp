// Next month on the command line: choices saved with --save-profile and
// applied again with --profile, the differences printed and in inspect's
// JSON, and a profile that cannot be used refused.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_run.hpp"
#include "monthly_registers.hpp"
#include "workbook_reader.hpp"

namespace {

using namespace kestrune::testing;
using nlohmann::json;

// Binary mode keeps the line ends and bytes as given. The unnamed stream closes at the end of the
// statement, so the file is complete before a command reads it.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The Inventory sheet's rows, header first, as openpyxl reads them.
json inventory_rows(const fs::path& workbook) {
    // The sheet is looked up by its title, so its place in the workbook does not matter.
    const json book = kestrune::testing_workbook::read_workbook(workbook.string());
    for (const json& sheet : book.at("sheets"))
        if (sheet.at("title") == "Inventory") return sheet.at("rows");
    // ADD_FAILURE marks the test failed without leaving the function; the fatal FAIL() cannot be
    // used in a function that returns a value. The empty array returned next then differs from the
    // rows a test expects.
    ADD_FAILURE() << "no Inventory sheet in " << workbook;
    return json::array();
}

// The start of convert's stdout: the heading, then one element for each of the six changes it
// counts. The Serial Number entry is two literals joined into a single line, so the vector holds
// seven lines. The order is that of inspect's JSON in the test below.
const std::vector<std::string> DECEMBER_CHANGES = {
    "Profile applied: 6 changes",
    "  Column 'Serial No' is gone.",
    "  Column 'Serial Number Text' is new.",
    "  Column 'Owner' is new.",
    "  Serial Number was taken from 'Serial No', which is gone: now 'Serial Number Text' "
    "(proposed).",
    "  Facility value 'P003' is new: it keeps its own text.",
    "  Facility value 'P002' ('South Plant') is not in this file.",
};

// The size is tested before getline, so no line past count is read. A text with fewer lines gives
// a shorter vector, which then fails the comparison instead of passing on a part.
std::vector<std::string> first_lines(const std::string& text, std::size_t count) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; lines.size() < count && std::getline(in, line);) lines.push_back(line);
    return lines;
}

// November's run saves its choices in nov.json and later runs read them back from there.
// December's register lacks 'Serial No' and P002 and brings two columns and P003, so each kind of
// difference in the list has a cause in the data.
TEST(ProfileCli, NextMonthIsConvertedWithNovembersChoicesAndEveryChangeListed) {
    TempFolder tmp;
    write_text(tmp.path() / "november.csv", NOVEMBER_REGISTER);
    write_text(tmp.path() / "december.csv", DECEMBER_REGISTER);

    // The folder is passed along with the arguments so that {tmp} in them can stand for it; the
    // expected texts spell the path out from tmp.path().
    Outcome first =
        run_cli({"convert", "{tmp}/november.csv", "-o", "{tmp}/november.xlsx", "--rename",
                 "P001=North Plant", "--rename", "P002=South Plant", "--unmap", "Product Family",
                 "--map", "OEM=Description", "--carry", "Cost Center", "--no-carry", "Qty",
                 "--save-profile", "{tmp}/nov.json"},
                tmp.path());
    // Fatal, because the steps below need the profile this command saves.
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("Profile → " + (tmp.path() / "nov.json").string()), std::string::npos);

    Outcome second = run_cli({"convert", "{tmp}/december.csv", "-o", "{tmp}/december.xlsx",
                              "--profile", "{tmp}/nov.json"},
                             tmp.path());
    ASSERT_EQ(second.status, 0) << second.err;
    // Comparing from the first line on also pins the place of the list: nothing may be printed
    // before it.
    EXPECT_EQ(first_lines(second.out, DECEMBER_CHANGES.size()), DECEMBER_CHANGES);

    EXPECT_EQ(inventory_rows(tmp.path() / "december.xlsx"), json::parse(DECEMBER_INVENTORY_JSON));

    Outcome inspect =
        run_cli({"inspect", "{tmp}/december.csv", "--profile", "{tmp}/nov.json"}, tmp.path());
    ASSERT_EQ(inspect.status, 0) << inspect.err;
    // The same six changes as structured data. The fallback entry holds both the column that is
    // gone and the one proposed in its place, so a reader of the JSON need not parse the sentence.
    EXPECT_EQ(json::parse(inspect.out).at("profile"), json::parse(R"({"applied": true, "changes": [
        {"kind": "column_missing", "column": "Serial No"},
        {"kind": "column_new", "column": "Serial Number Text"},
        {"kind": "column_new", "column": "Owner"},
        {"kind": "mapping_fallback", "field": "Serial Number", "column": "Serial No",
         "proposed": "Serial Number Text"},
        {"kind": "facility_new", "value": "P003"},
        {"kind": "facility_missing", "value": "P002", "asset": "South Plant"}]})"));

    // Options given with the profile apply on top of it.
    Outcome on_top =
        run_cli({"convert", "{tmp}/december.csv", "-o", "{tmp}/on_top.xlsx", "--profile",
                 "{tmp}/nov.json", "--rename", "P003=East Plant", "--no-carry", "Cost Center",
                 "--carry", "Owner", "--map", "Product Family=Description"},
                tmp.path());
    ASSERT_EQ(on_top.status, 0) << on_top.err;
    // Row 0 is the header, so data starts at 1. With Cost Center dropped and Owner carried, Owner
    // ends the header. P003 takes its name from the option while P001 keeps the one from the
    // profile. Index 7 is Product Family, which the profile had unmapped: "Pump" there shows that
    // --map overrides it.
    const json rows = inventory_rows(tmp.path() / "on_top.xlsx");
    EXPECT_EQ(rows.at(0).back(), "Owner");
    EXPECT_EQ(rows.at(2).at(0), "East Plant");
    EXPECT_EQ(rows.at(1).at(0), "North Plant");
    EXPECT_EQ(rows.at(1).at(7), "Pump");
}

// A master holds the results of the choices, not the choices themselves. Mappings and carried
// columns can be read back from it, the names given to facilities cannot.
TEST(ProfileCli, APreviousMasterServesAsProfile) {
    TempFolder tmp;
    write_text(tmp.path() / "november.csv", NOVEMBER_REGISTER);
    write_text(tmp.path() / "december.csv", DECEMBER_REGISTER);
    ASSERT_EQ(run_cli({"convert", "{tmp}/november.csv", "-o", "{tmp}/november.xlsx", "--rename",
                       "P001=North Plant", "--map", "OEM=Description", "--carry", "Cost Center"},
                      tmp.path())
                  .status,
              0);
    Outcome run = run_cli({"convert", "{tmp}/december.csv", "-o", "{tmp}/december.xlsx",
                           "--profile", "{tmp}/november.xlsx"},
                          tmp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Four lines are the heading and its three changes. Unlike with a saved profile, the new
    // columns 'Serial Number Text' and 'Owner' are not reported. The vector stands in parentheses
    // because the macro would otherwise split its arguments at the commas between the braces.
    EXPECT_EQ(first_lines(run.out, 4),
              (std::vector<std::string>{
                  "Profile applied: 3 changes", "  Column 'Serial No' is gone.",
                  "  Serial Number was taken from 'Serial No', which is gone: now 'Serial Number "
                  "Text' (proposed).",
                  "  The profile is an inventory master: the names given to the values of "
                  "'Plant' cannot be recovered from it; each keeps its own text."}));
    const json rows = inventory_rows(tmp.path() / "december.xlsx");
    // The ten master fields come first, the carried columns after them. Qty is carried though no
    // option asked for it, since this November run had no --no-carry Qty.
    EXPECT_EQ(rows.at(0), json::parse(R"(["Asset", "Sample ID", "Physical Location",
        "Item Description", "Make", "Model / Version", "OEM", "Product Family", "Serial Number",
        "Exact OEM Part Number", "Qty", "Cost Center"])"));
    EXPECT_EQ(rows.at(1).at(0), "P001");  // the name is not in the master
    EXPECT_EQ(rows.at(1).at(6), "Pump");  // OEM from Description, chosen by hand in November
}

TEST(ProfileCli, AProfileThatCannotBeUsedIsRefusedAndNothingIsWritten) {
    TempFolder tmp;
    write_text(tmp.path() / "december.csv", DECEMBER_REGISTER);
    // The version alone must be enough to refuse the file, as it has no other key.
    write_text(tmp.path() / "newer.json", R"({"format_version": 9})");
    // The loop variable is a std::string, so the comparison with "convert" below compares text and
    // not pointers.
    for (const std::string command : {"convert", "inspect"}) {
        std::vector<std::string> args = {command, "{tmp}/december.csv", "--profile",
                                         "{tmp}/newer.json"};
        if (command == "convert") args.insert(args.end(), {"-o", "{tmp}/out.xlsx"});
        Outcome run = run_cli(args, tmp.path());
        // Status 1 stands for a file that cannot be used; the refusal tests expect 2 where the
        // command line itself is at fault.
        EXPECT_EQ(run.status, 1) << command;
        // The whole of stderr is compared, line end included, so no second message may follow.
        EXPECT_EQ(run.err, "The profile \"" + (tmp.path() / "newer.json").string() +
                               "\" cannot be used: it was written in profile format 9 by a newer "
                               "version of this program; this version reads format 1. Update the "
                               "program to use it.\n")
            << command;
        // For inspect this also means that no part of a JSON document is printed before the
        // refusal.
        EXPECT_EQ(run.out, "") << command;
    }
    EXPECT_FALSE(fs::exists(tmp.path() / "out.xlsx"));
}

}  // namespace

namespace {

// Starting from a std::string makes + join the parts. The path lies in the test data and not in
// the scratch folder, so commands may read it but must send their output elsewhere.
std::string sheets_fixture(const char* name) {
    return std::string(KESTRUNE_TEST_DATA) + "/sheets/" + name;
}

// How the register was read is part of the profile: applied again without
// the options, and under options given on top, which win.
TEST(ProfileCli, RemembersTheSheetTheHeaderRowAndTheEncoding) {
    TempFolder tmp;
    Outcome saved = run_cli({"convert", sheets_fixture("windows_1252.csv"), "--encoding",
                             "windows-1252", "--header-row", "3", "--facility", "Werk Süd", "-o",
                             "{tmp}/first.xlsx", "--save-profile", "{tmp}/csv.json"},
                            tmp.path());
    ASSERT_EQ(saved.status, 0) << saved.err;
    Outcome again = run_cli({"convert", sheets_fixture("windows_1252.csv"), "-o",
                             "{tmp}/again.xlsx", "--profile", "{tmp}/csv.json"},
                            tmp.path());
    ASSERT_EQ(again.status, 0) << again.err;
    // The three lines must follow one another directly. The encoding was given as windows-1252 and
    // is printed as Windows-1252, so the name shown does not depend on how it was typed.
    EXPECT_NE(again.out.find("Header row: 3\nEncoding: Windows-1252\nLoaded:"), std::string::npos)
        << again.out;
    // The printed lines do not mention --facility; a lost "Werk Süd" would have to show as a
    // difference in the rows.
    EXPECT_EQ(inventory_rows(tmp.path() / "again.xlsx"), inventory_rows(tmp.path() / "first.xlsx"));

    ASSERT_EQ(run_cli({"convert", sheets_fixture("cover_chart_register.xlsx"), "--sheet",
                       "Register", "-o", "{tmp}/book.xlsx", "--save-profile", "{tmp}/book.json"},
                      tmp.path())
                  .status,
              0);
    // The profile was saved from an .xlsx and is applied to an .ods: the sheet is found by its
    // name, whatever the file's format.
    Outcome ods = run_cli({"inspect", sheets_fixture("cover_chart_register.ods"), "--profile",
                           "{tmp}/book.json"},
                          tmp.path());
    ASSERT_EQ(ods.status, 0) << ods.err;
    EXPECT_EQ(json::parse(ods.out).at("sheet"), "Register");

    // A sheet the file lacks gives way to the first; the header row given wins.
    Outcome lost = run_cli({"inspect", sheets_fixture("title_rows.xlsx"), "--profile",
                            "{tmp}/book.json", "--header-row", "4"},
                           tmp.path());
    ASSERT_EQ(lost.status, 0) << lost.err;
    const json doc = json::parse(lost.out);
    EXPECT_EQ(doc.at("header_row"), 4);
    // Just the first change is compared; changes after it may vary with the fixture's columns.
    EXPECT_EQ(doc.at("profile").at("changes").at(0),
              json::parse(R"({"kind": "sheet_missing", "sheet": "Register"})"));
}

}  // namespace
