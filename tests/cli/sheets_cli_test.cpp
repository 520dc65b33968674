// The command line reads the registers of tests/data/sheets as the loader
// does with the same choices: --sheet, --header-row and --encoding on dump,
// inspect and convert, and exit status 2 for a choice the file cannot have.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli_run.hpp"
#include "conversion/loader.hpp"
#include "fixtures.hpp"
#include "table_matchers.hpp"
#include "temp_folder.hpp"
#include "workbook_reader.hpp"

namespace kestrune {
namespace {

using nlohmann::json;
using testing::Outcome;
using testing::TableTexts;
using testing::TempFolder;
using testing::texts_of;

// The result is the test data folder from the KESTRUNE_TEST_DATA macro, then "/sheets/", then the
// name. The macro is wrapped in std::string first, because two string literals cannot be joined
// with +.
std::string sheets_file(const std::string& name) {
    return std::string(KESTRUNE_TEST_DATA) + "/sheets/" + name;
}

// Takes args by value, so putting the command and file in front leaves the caller's vector alone;
// one case's options can then serve dump, inspect and convert in turn. With "dump" and
// {"--header-row", "4"}, the CLI gets dump, the full path, --header-row, 4.
Outcome run(const std::string& command, const std::string& file, std::vector<std::string> args,
            const TempFolder& tmp) {
    args.insert(args.begin(), {command, sheets_file(file)});
    return testing::run_cli(args, tmp.path());
}

// One readable register and two statements of the same choice: options for the command line,
// choices for the loader. They must agree, or the test compares two different tables. {"--sheet",
// "3"} goes with the choice "Register" because Register is the third sheet of that workbook.
struct ChosenRegister {
    std::string file;
    std::vector<std::string> options;
    ReadChoices choices;          // what the options say, for the loader
    // Compared without its final newline, which the test adds.
    std::string without_options;  // the line stderr ends with when they are left out, as before
    std::string read_lines;       // what convert prints before "Loaded:"
    // What convert needs besides: a facility, a field the matcher cannot map.
    std::vector<std::string> convert_extra = {};
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChosenRegister; without it, failures would show the parameter as raw bytes.
void PrintTo(const ChosenRegister& c, std::ostream* os) { *os << c.file; }

// googletest builds a new fixture for each test and parameter, so each run has its own temporary
// folder and an out.xlsx from one case cannot be taken for another's.
class SheetsCliTest : public ::testing::TestWithParam<ChosenRegister> {
  protected:
    void SetUp() override {
#ifndef KESTRUNE_CLI
        // A skip in SetUp keeps the test body from running. The bodies of this fixture have no
        // #ifdef of their own and depend on it.
        GTEST_SKIP() << "built without kestrune-cli";
#endif
    }
    TempFolder tmp;
};

// The expected table comes from the loader at run time, not from literals. The test therefore
// shows that the command line and the loader agree, and a changed data file needs no new expected
// rows here.
TEST_P(SheetsCliTest, DumpInspectAndConvertReadTheChosenTable) {
    const ChosenRegister& c = GetParam();
    const TableTexts loaded = texts_of(read_source_table(sheets_file(c.file), c.choices));
    // Two empty tables would compare equal and prove nothing, so the test stops here if the loader
    // finds no rows.
    ASSERT_FALSE(loaded.rows.empty());

    const Outcome dump = run("dump", c.file, c.options, tmp);
    ASSERT_EQ(dump.status, 0) << dump.err;
    const json dumped = json::parse(dump.out);
    // The extra parentheses around TableTexts{...} are needed: the preprocessor does not treat
    // braces as grouping, so the comma between the members would split the macro's arguments.
    EXPECT_EQ((TableTexts{dumped.at("columns").get<std::vector<std::string>>(),
                          dumped.at("rows").get<std::vector<std::vector<std::string>>>()}),
              loaded);

    const Outcome inspect = run("inspect", c.file, c.options, tmp);
    ASSERT_EQ(inspect.status, 0) << inspect.err;
    const json doc = json::parse(inspect.out);
    // Cases without --header-row carry 1 in their choices, so this also checks the row reported by
    // default.
    EXPECT_EQ(doc.at("header_row"), c.choices.header_row);
    EXPECT_EQ(doc.at("columns").get<std::vector<std::string>>(), loaded.columns);

    // Works on a copy because c is const and the additions are for convert alone; dump and inspect
    // are run with the plain options.
    std::vector<std::string> convert_options = c.options;
    convert_options.insert(convert_options.end(), {"-o", tmp.file("out.xlsx")});
    convert_options.insert(convert_options.end(), c.convert_extra.begin(), c.convert_extra.end());
    const Outcome convert = run("convert", c.file, convert_options, tmp);
    ASSERT_EQ(convert.status, 0) << convert.err;
    // The lines about the choices must come first and in this order, for example "Header row: 3",
    // "Encoding: Windows-1252", then "Loaded:". The 6 is fixed, so a register added to the suite
    // needs six columns or a change here.
    EXPECT_TRUE(convert.out.starts_with(
        c.read_lines + "Loaded: " + std::to_string(loaded.rows.size()) + " rows × 6 columns.\n"))
        << convert.out;
    // Every source row reaches the Inventory sheet: the serial numbers, in order.
    const json inventory = testing_workbook::read_workbook(tmp.file("out.xlsx")).at("sheets").at(0);
    const json& grid = inventory.at("rows");
    // The column is looked up by its heading, so the test does not depend on the output's column
    // order. If the heading is missing, at() throws past the last cell and the test fails instead
    // of looping on.
    std::size_t serial_col = 0;
    while (grid.at(0).at(serial_col) != "Serial Number") ++serial_col;
    std::vector<std::string> serials;
    // Starts at 1 because row 0 of the grid holds the headings.
    for (std::size_t r = 1; r < grid.size(); ++r) serials.push_back(grid.at(r).at(serial_col));
    std::vector<std::string> expected;
    // Index 4 is the fifth source column, where these registers keep the serial number. A register
    // added to the suite must have it there too.
    for (const auto& row : loaded.rows) expected.push_back(row.at(4));
    // Comparing whole vectors catches a lost, repeated or reordered row, which a count alone would
    // not.
    EXPECT_EQ(serials, expected);
}

// Leaving the options out gives status 1, the file being unreadable as it stands; status 2 is for
// an option that does not fit the file, as the WrongChoice cases expect.
TEST_P(SheetsCliTest, WithoutTheOptionsTheFileIsRefusedAsBefore) {
    const Outcome inspect = run("inspect", GetParam().file, {}, tmp);
    EXPECT_EQ(inspect.status, 1);
    EXPECT_TRUE(inspect.err.ends_with(GetParam().without_options + "\n")) << inspect.err;
}

const std::string NOT_UTF8 =
    "Line 1 is not valid UTF-8 text. In Excel, save the file as \"CSV UTF-8 (Comma delimited)\" "
    "and load that file.";
const std::string TOO_SMALL = "File appears empty or has too few columns.";

// The arguments of read_choices are sheet, header row and encoding, with "" and 1 where nothing is
// chosen. The "windows-1252" case is given in lower case but expects "Windows-1252" in the output,
// so the name is matched without regard to case and printed in its listed form. Likewise --sheet 3
// must be reported by the sheet's name, 'Register'.
INSTANTIATE_TEST_SUITE_P(
    Registers, SheetsCliTest,
    ::testing::Values(ChosenRegister{"title_rows.csv",
                                     {"--header-row", "4"},
                                     testing::read_choices("", 4, ""),
                                     "Ensure Row 1 contains your actual column names.",
                                     "Header row: 4\n"},
                      ChosenRegister{"title_rows.ods",
                                     {"--header-row", "4"},
                                     testing::read_choices("", 4, ""),
                                     "Ensure Row 1 contains your actual column names.",
                                     "Header row: 4\n"},
                      ChosenRegister{"windows_1252.csv",
                                     {"--encoding", "windows-1252", "--header-row", "3"},
                                     testing::read_choices("", 3, "Windows-1252"),
                                     NOT_UTF8,
                                     "Header row: 3\nEncoding: Windows-1252\n",
                                     {"--facility", "Werk Süd"}},
                      ChosenRegister{
                          "windows_1251.csv",
                          {"--encoding", "Windows-1251"},
                          testing::read_choices("", 1, "Windows-1251"),
                          NOT_UTF8,
                          "Encoding: Windows-1251\n",
                          {"--facility", "П01", "--map", "Serial Number=Серийный номер"}},
                      ChosenRegister{"cover_chart_register.xlsx",
                                     {"--sheet", "3"},
                                     testing::read_choices("Register", 1, ""),
                                     TOO_SMALL,
                                     "Sheet: 'Register'\n"},
                      ChosenRegister{"cover_chart_register.xlsx",
                                     {"--sheet", "Register"},
                                     testing::read_choices("Register", 1, ""),
                                     TOO_SMALL,
                                     "Sheet: 'Register'\n"},
                      ChosenRegister{"cover_register.xml",
                                     {"--sheet", "Register"},
                                     testing::read_choices("Register", 1, ""),
                                     TOO_SMALL,
                                     "Sheet: 'Register'\n"}));

TEST(SheetsCli, InspectListsTheSheetsAndTheSuggestedHeaderRow) {
#ifdef KESTRUNE_CLI
    TempFolder tmp;
    const Outcome out = run("inspect", "cover_chart_register.xlsx", {"--sheet", "Register"}, tmp);
    ASSERT_EQ(out.status, 0) << out.err;
    const json doc = json::parse(out.out);
    // Parsed JSON objects compare without regard to key order, but the array order counts: it is
    // the order of the sheets in the workbook. Chart and hidden sheets are listed too, so the
    // places agree with those that --sheet NUMBER uses.
    EXPECT_EQ(doc.at("sheets"), json::parse(R"([
        {"name": "Cover", "kind": "worksheet", "hidden": false},
        {"name": "Chart", "kind": "chart", "hidden": false},
        {"name": "Register", "kind": "worksheet", "hidden": false},
        {"name": "Lists", "kind": "worksheet", "hidden": true}])"));
    EXPECT_EQ(doc.at("sheet"), "Register");
    EXPECT_EQ(doc.at("suggested_header_row"), 1);

    const json csv = json::parse(run("inspect", "title_rows.csv", {"--header-row", "4"}, tmp).out);
    EXPECT_EQ(csv.at("sheets"), json::array());
    // at() throws on an absent key, so "sheet" has to be present with the value null for a file
    // without sheets; leaving it out would fail.
    EXPECT_EQ(csv.at("sheet"), nullptr);
    EXPECT_EQ(csv.at("suggested_header_row"), 4);
#endif
}

// A number names the sheet of that name first; "#N" is always the Nth sheet.
TEST(SheetsCli, SheetNumbersTakeTheirFormsAsTheHelpSays) {
#ifdef KESTRUNE_CLI
    TempFolder tmp;
    // The sheets of this workbook are 'Register', 'Seamus O''Reilly' and '1', in that order. So
    // "1" finds the third sheet by its name (P009), not the first by its place. No sheet is named
    // "3", so that falls back to the third place, also P009, while "#1" skips the names and gives
    // the first sheet, P001.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1", "P009"}, {"#3", "P009"}, {"3", "P009"}, {"#1", "P001"}, {"Register", "P001"}};
    for (const auto& [sheet, first_plant] : cases) {
        const Outcome out = run("dump", "numbered_names.xlsx", {"--sheet", sheet}, tmp);
        ASSERT_EQ(out.status, 0) << sheet << ": " << out.err;
        EXPECT_EQ(json::parse(out.out).at("rows").at(0).at(0), first_plant) << sheet;
    }
    const Outcome help = testing::run_cli({"dump", "--help"}, tmp.path());
    EXPECT_NE(help.out.find("#NUMBER always the sheet at that place"), std::string::npos)
        << help.out;
#endif
}

// The message is the whole of stderr for inspect and dump, without the final newline.
struct WrongChoice {
    std::string file;
    std::vector<std::string> options;
    std::string message;
};

void PrintTo(const WrongChoice& c, std::ostream* os) { *os << c.file; }

class WrongChoiceCliTest : public ::testing::TestWithParam<WrongChoice> {};

TEST_P(WrongChoiceCliTest, ExitsTwoNamingTheValidChoices) {
#ifdef KESTRUNE_CLI
    TempFolder tmp;
    // Both commands must give the same text, and the comparison is for equality, so nothing else
    // may appear on stderr.
    for (const char* command : {"inspect", "dump"}) {
        const Outcome out = run(command, GetParam().file, GetParam().options, tmp);
        EXPECT_EQ(out.status, 2) << command;
        EXPECT_EQ(out.err, GetParam().message + "\n") << command;
    }
    std::vector<std::string> convert = GetParam().options;
    convert.insert(convert.end(), {"-o", tmp.file("out.xlsx")});
    EXPECT_EQ(run("convert", GetParam().file, convert, tmp).status, 2);
    // A refused choice must leave no output file behind; the check comes after convert has run
    // with -o.
    EXPECT_FALSE(std::filesystem::exists(tmp.file("out.xlsx")));
#endif
}

const std::string SHEET_FORMS =
    " NAME is the sheet of that name; NUMBER the sheet of that name if there is one, else the "
    "sheet at that place, counting from 1; #NUMBER always the sheet at that place.";
// Built from SHEET_FORMS, which must stay defined above it: such constants are initialised in
// their order within the file.
const std::string COVER_SHEETS =
    SHEET_FORMS + " Sheets in this file: #1 'Cover', #2 'Chart', #3 'Register', #4 'Lists'.";

// The two header row limits differ. 51 is outside 1 to 50 and gets the general message, while 30
// is inside it but below the last of the file's 7 rows, so the message gives that count. "#0"
// fails because places count from 1, and "5" because the workbook has four sheets and none of that
// name.
INSTANTIATE_TEST_SUITE_P(
    Options, WrongChoiceCliTest,
    ::testing::Values(
        WrongChoice{"cover_chart_register.xlsx",
                    {"--sheet", "Registers"},
                    "--sheet Registers: there is no such sheet." + COVER_SHEETS},
        WrongChoice{"cover_chart_register.xlsx",
                    {"--sheet", "5"},
                    "--sheet 5: there is no such sheet." + COVER_SHEETS},
        WrongChoice{"cover_chart_register.xlsx",
                    {"--sheet", "Chart"},
                    "--sheet Chart: 'Chart' is a chart." + COVER_SHEETS},
        WrongChoice{"cover_chart_register.xlsx",
                    {"--sheet", "#2"},
                    "--sheet #2: 'Chart' is a chart." + COVER_SHEETS},
        WrongChoice{"cover_chart_register.xlsx",
                    {"--sheet", "#0"},
                    "--sheet #0: there is no such sheet." + COVER_SHEETS},
        // A quote inside a name is doubled, as Excel writes it in a reference.
        WrongChoice{"numbered_names.xlsx",
                    {"--sheet", "O'Reilly"},
                    "--sheet O'Reilly: there is no such sheet." + SHEET_FORMS +
                        " Sheets in this file: #1 'Register', #2 'Seamus O''Reilly', #3 '1'."},
        WrongChoice{"title_rows.csv",
                    {"--sheet", "1"},
                    "--sheet 1: this file has no sheets to choose from."},
        WrongChoice{"title_rows.csv", {"--header-row", "51"}, "--header-row must be from 1 to 50."},
        // Below the last row: what the file has, not "too few columns".
        WrongChoice{"title_rows.csv",
                    {"--header-row", "30"},
                    "--header-row 30: the file has 7 rows; choose one of rows 1 to 7."},
        WrongChoice{"title_rows.xlsx",
                    {"--header-row", "8"},
                    "--header-row 8: the file has 7 rows; choose one of rows 1 to 7."},
        WrongChoice{"windows_1252.csv",
                    {"--encoding", "latin1"},
                    "Unknown encoding 'latin1' in --encoding. Encodings: 'UTF-8', 'Windows-1252', "
                    "'Windows-1250', 'Windows-1251', 'ISO-8859-15', 'Shift_JIS', 'GB18030'."},
        WrongChoice{"title_rows.xlsx",
                    {"--encoding", "Windows-1252"},
                    "--encoding is for CSV files; this file is read as a workbook."}));

TEST(SheetsCli, ProblemRowsAreNumberedAsTheRegisterBelowTheChosenHeaderRow) {
#ifdef KESTRUNE_CLI
    TempFolder tmp;
    std::ofstream(tmp.file("register.csv"), std::ios::binary)
        << "Asset list,,\n,,\nPlant,Manufacturer,ManufSerialNo\nP1,Acme,SN1\nP1,Acme,SN1\n";
    const Outcome run =
        testing::run_cli({"convert", tmp.file("register.csv"), "--header-row", "3", "-o",
                          tmp.file("out.xlsx"), "--problems", tmp.file("problems.csv")},
                         tmp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Row numbers count from the top of the file, title lines included: 4 and 5, not 1 and 2. Both
    // rows sharing the serial are listed, not just the second. The file starts with a UTF-8 byte
    // order mark and its lines end in CRLF.
    EXPECT_EQ(testing::slurp(tmp.file("problems.csv")),
              "\xEF\xBB\xBF"
              "Kind,Row,Asset,Field,Value\r\n"
              "duplicate_serial,4,P1,Serial Number,SN1\r\n"
              "duplicate_serial,5,P1,Serial Number,SN1\r\n");
#endif
}

}  // namespace
}  // namespace kestrune
