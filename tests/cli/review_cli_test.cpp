// End-to-end: the problem rows of `convert --problems` and `inspect`, and
// `compare` of two masters that convert wrote from registers differing by
// known rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "changed_registers.hpp"
#include "cli/cli_run.hpp"

namespace {

using namespace kestrune::testing;
using nlohmann::json;

// Binary mode matters for the later checks: the register is compared byte by byte with the text
// written here, and a translated line end would make it differ.
void write_file(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Facility "North "A", Main" tests the quoting of the CSV.
const std::string PROBLEM_REGISTER =
    "Plant,Manufacturer,Model number,ManufSerialNo,Description\n"
    "\"North \"\"A\"\", Main\",Acme,M-1,SN1,PLC\n"
    "\"North \"\"A\"\", Main\",Acme,M-1,SN1,HMI\n"
    ",Acme,M-2,N/A,2024-01-05\n"
    "P002,,M-3,1.23457E+15,Drive\n";

// The header is row 1, so the register's data rows are 2 to 5. Rows 2 and 3 share SN1; row 4 has
// no plant and the serial N/A; row 5 has no manufacturer and a serial in exponent form. That makes
// 2 + 1 + 2 + 1 = 6 problem rows, and row 4 appears under two kinds.
TEST(CliProblems, ConvertWritesTheProblemRowsAndPrintsTheirCounts) {
    TempFolder tmp;
    write_file(tmp.path() / "register.csv", PROBLEM_REGISTER);
    Outcome run = run_cli({"convert", "{tmp}/register.csv", "-o", "{tmp}/out.xlsx", "--problems",
                           "{tmp}/problems.csv"},
                          tmp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Duplicates are counted by row, not by group: the one shared serial SN1 counts 2.
    const std::string counts =
        "Problems: Duplicate serial 2; Critical field blank 1; Serial looks damaged by Excel 2; No "
        "facility name 1\n";
    const auto at = run.out.find(counts);
    // Must come before the comparison below, which any position would pass if at were npos.
    ASSERT_NE(at, std::string::npos) << run.out;
    // If the summary's text were missing, find would give npos, the largest value, and this check
    // would fail as well.
    EXPECT_LT(run.out.find("duplicate serial number(s) detected"), at) << "after the summary";
    EXPECT_NE(run.out.find("Problem rows → " + (tmp.path() / "problems.csv").string() + "\n"),
              std::string::npos)
        << run.out;

    // Compared as bytes: the byte order mark, CRLF line ends, and a field with a comma and quotes
    // put in quotes with its own quotes doubled. Lines are grouped by kind before they are ordered
    // by row, so blank_critical in row 5 stands ahead of suspect_serial in row 4.
    EXPECT_EQ(slurp(tmp.path() / "problems.csv"),
              "\xEF\xBB\xBF"
              "Kind,Row,Asset,Field,Value\r\n"
              "duplicate_serial,2,\"North \"\"A\"\", Main\",Serial Number,SN1\r\n"
              "duplicate_serial,3,\"North \"\"A\"\", Main\",Serial Number,SN1\r\n"
              "blank_critical,5,P002,Make,\r\n"
              "suspect_serial,4,,Serial Number,N/A\r\n"
              "suspect_serial,5,P002,Serial Number,1.23457E+15\r\n"
              "blank_asset,4,,Asset,\r\n");

    Outcome inspect = run_cli({"inspect", "{tmp}/register.csv"}, tmp.path());
    ASSERT_EQ(inspect.status, 0) << inspect.err;
    // The keys are the Kind values of the CSV and the numbers are its lines of that kind, here
    // counted without a workbook being written.
    EXPECT_EQ(json::parse(inspect.out).at("problems"), (json{{"duplicate_serial", 2},
                                                             {"blank_critical", 1},
                                                             {"suspect_serial", 2},
                                                             {"blank_asset", 1}}));
}

// Problem rows are numbered as a spreadsheet shows the register: every line
// counts, blank or not, the title lines above the header included.
struct TitledRegister {
    const char* name;
    const char* text;
    // A string, since it is passed on as an argument and also joined into the expected "Header
    // row:" line.
    std::string header_row;
    const char* problems;  // the problem-row file's lines after its header
};

void PrintTo(const TitledRegister& c, std::ostream* os) { *os << c.name; }

// Adds nothing to the base; it gives the parameterized tests a suite name of their own.
class ProblemRowNumbers : public ::testing::TestWithParam<TitledRegister> {};

// The number given to --header-row and the Row column of the problem file count from the same
// first line. With the header in row 4, the first data line is therefore row 5.
TEST_P(ProblemRowNumbers, AreTheRowsOfTheFile) {
    const TitledRegister& c = GetParam();
    TempFolder tmp;
    write_file(tmp.path() / "register.csv", c.text);
    Outcome run = run_cli({"convert", "{tmp}/register.csv", "--header-row", c.header_row, "-o",
                           "{tmp}/out.xlsx", "--problems", "{tmp}/problems.csv"},
                          tmp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Header row: " + c.header_row + "\n"), std::string::npos) << run.out;
    // The first part is made a std::string so that + can append the case's lines; the array and
    // the pointer could not be added.
    EXPECT_EQ(slurp(tmp.path() / "problems.csv"),
              std::string("\xEF\xBB\xBF"
                          "Kind,Row,Asset,Field,Value\r\n") +
                  c.problems);
}

// In the second case, the blank line in row 6 moves the blank serial to 7 and the second SN1 to 8.
// In the third, "Acme" and "GmbH" are one quoted field, so that record is row 5 alone. The blank
// serial is row 6, two blank lines are 7 and 8, and the second SN1 is row 9, although it stands on
// the tenth line of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProblemRowNumbers,
    ::testing::Values(
        TitledRegister{"three_title_lines",
                       "Inventory export\nSite: North\nExported 2026-11-30\n"
                       "Plant,Manufacturer,Model number,ManufSerialNo\n"
                       "P001,Acme,M-1,SN1\nP001,Acme,M-2,\nP001,Acme,M-3,SN1\nP002,Acme,M-4,SN9\n",
                       "4",
                       "duplicate_serial,5,P001,Serial Number,SN1\r\n"
                       "duplicate_serial,7,P001,Serial Number,SN1\r\n"
                       "blank_critical,6,P001,Serial Number,\r\n"},
        TitledRegister{"blank_lines_among_titles_and_rows",
                       "Inventory export\n\nExported 2026-11-30\n"
                       "Plant,Manufacturer,Model number,ManufSerialNo\n"
                       "P001,Acme,M-1,SN1\n\nP001,Acme,M-2,\nP001,Acme,M-3,SN1\nP002,Acme,M-4,SN9\n",
                       "4",
                       "duplicate_serial,5,P001,Serial Number,SN1\r\n"
                       "duplicate_serial,8,P001,Serial Number,SN1\r\n"
                       "blank_critical,7,P001,Serial Number,\r\n"},
        TitledRegister{"quoted_line_break_is_one_row",
                       "Inventory export\n\n\n"
                       "Plant,Manufacturer,Model number,ManufSerialNo\n"
                       "P001,\"Acme\nGmbH\",M-1,SN1\nP001,Acme,M-2,\n\n\nP001,Acme,M-3,SN1\n",
                       "4",
                       "duplicate_serial,5,P001,Serial Number,SN1\r\n"
                       "duplicate_serial,9,P001,Serial Number,SN1\r\n"
                       "blank_critical,6,P001,Serial Number,\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file written beside the workbook: --problems, or --save-profile.
struct ProblemsRefusal {
    // Shown when a case fails; the test's name ends in the case's index, as this suite is given no
    // name function.
    std::string label;
    std::string option;
    std::string problems;  // the option's argument
    int status;
    // Where the status is 2, the cases give just the option's name, so the rest of that sentence
    // can be reworded without touching them.
    std::string message;  // the start of stderr
};

void PrintTo(const ProblemsRefusal& c, std::ostream* os) { *os << c.label; }

class ProblemsRefusalTest : public ::testing::TestWithParam<ProblemsRefusal> {};

// The side file's target must be checked before the workbook is saved: out.xlsx is a valid target
// in these cases, apart from the clash, and still must not appear.
TEST_P(ProblemsRefusalTest, WritesNothingAndKeepsTheRegister) {
    const ProblemsRefusal& c = GetParam();
    TempFolder tmp;
    write_file(tmp.path() / "register.csv", PROBLEM_REGISTER);
    Outcome run =
        run_cli({"convert", "{tmp}/register.csv", "-o", "{tmp}/out.xlsx", c.option, c.problems},
                tmp.path());
    // Not fatal, so that a wrong status does not hide whether a file was written or the register
    // changed.
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
    EXPECT_FALSE(fs::exists(tmp.path() / "out.xlsx"));
    EXPECT_EQ(slurp(tmp.path() / "register.csv"), PROBLEM_REGISTER);
}

// Status 1 is a target that cannot be saved to, 2 a command whose files clash. The "./" spells the
// same file in another way, so comparing the arguments as text would not catch it. The workbook
// does not exist yet when its path is compared, so the check cannot depend on finding it on disk.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProblemsRefusalTest,
    ::testing::Values(
        ProblemsRefusal{"folder_missing", "--problems", "{tmp}/missing/problems.csv", 1,
                        "Could not save file:\nThe folder"},
        ProblemsRefusal{"the_register_itself", "--problems", "{tmp}/./register.csv", 2,
                        "--problems"},
        ProblemsRefusal{"the_workbook", "--problems", "{tmp}/out.xlsx", 2, "--problems"},
        ProblemsRefusal{"profile_over_the_register", "--save-profile", "{tmp}/register.csv", 2,
                        "--save-profile"},
        ProblemsRefusal{"profile_over_the_workbook", "--save-profile", "{tmp}/./out.xlsx", 2,
                        "--save-profile"}));

// Converts both registers before each test, so that compare reads masters written by convert
// itself. The CSV files stay beside the workbooks, and one refusal case uses that.
class CliCompare : public ::testing::Test {
  protected:
    // The conversions run here and not in a constructor, because ASSERT_EQ returns from the
    // function and needs one that returns void.
    void SetUp() override {
        // The first element names std::pair so that the list has a type; the second takes its type
        // from it. The name serves for both the CSV and the workbook.
        for (const auto& [name, text] : {std::pair{"old", OLD_REGISTER}, {"new", NEW_REGISTER}}) {
            write_file(tmp_.path() / (std::string(name) + ".csv"), text);
            // Plant is the facility column only, not a part number.
            Outcome run = run_cli(
                {"convert", "{tmp}/" + std::string(name) + ".csv", "-o",
                 "{tmp}/" + std::string(name) + ".xlsx", "--unmap", "Exact OEM Part Number"},
                tmp_.path());
            // A fatal failure in SetUp keeps GoogleTest from running the test's body, so no test
            // compares a workbook that was not written.
            ASSERT_EQ(run.status, 0) << run.err;
        }
    }
    // The full path as the program prints it, for expected texts that do not pass through expand.
    std::string path(const std::string& name) const { return (tmp_.path() / name).string(); }
    TempFolder tmp_;
};

// Rows with a serial number are named by asset and serial, the others by asset, location, make and
// model. One old and two new rows share the key with M-5, so it cannot be told which belong
// together and they are listed as unpaired.
TEST_F(CliCompare, TextNamesEveryRowAddedRemovedChangedAndUnpaired) {
    Outcome run = run_cli({"compare", "{tmp}/old.xlsx", "{tmp}/new.xlsx"}, tmp_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The totals account for the rows of both files. Old: 1 removed, 2 changed, 1 unchanged and 1
    // unpaired make 5; new: 1 added, 2 changed, 1 unchanged and 2 unpaired make 6. Rows are
    // numbered with the header as 1, so the last of the six new rows is row 7.
    EXPECT_EQ(
        run.out,
        "Old master: " + path("old.xlsx") + " (5 rows)\n" +  //
            "New master: " + path("new.xlsx") + " (6 rows)\n" +
            "\n"
            "Facility / Asset  Added  Removed  Changed  Unchanged  Unpaired old  Unpaired new\n"
            "P001              1      1        1        1          0             0\n"
            "P002              0      0        1        0          1             2\n"
            "TOTAL             1      1        2        1          1             2\n"
            "\n"
            "Added (1):\n"
            "  row 7: Asset 'P001', Serial Number 'SN6'\n"
            "Removed (1):\n"
            "  row 4: Asset 'P001', Serial Number 'SN3'\n"
            "Changed (2):\n"
            "  row 3 → 3: Asset 'P001', Serial Number 'SN2'\n"
            "      Physical Location: 'L2' → 'L9'\n"
            "  row 5 → 4: Asset 'P002', Physical Location 'L1', Make 'Bright', Model / Version "
            "'M-4'\n"
            "      Item Description: 'Relay' → 'Relay unit'\n"
            "Unpaired groups (1):\n"
            "  Asset 'P002', Physical Location 'L2', Make 'Bright', Model / Version 'M-5': old "
            "rows 6; new rows 5, 6\n");
}

TEST_F(CliCompare, JsonHoldsTheSameComparison) {
    Outcome run = run_cli({"compare", "{tmp}/old.xlsx", "{tmp}/new.xlsx", "--json"}, tmp_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Builds a whole row in the nine compared fields. The make is used for OEM too, as both hold
    // the same value in these rows. The part number is empty because SetUp unmapped it.
    auto values = [](const char* asset, const char* location, const char* description,
                     const char* make, const char* model, const char* serial) {
        return json{{"Asset", asset},
                    {"Physical Location", location},
                    {"Item Description", description},
                    {"Make", make},
                    {"Model / Version", model},
                    {"OEM", make},
                    {"Product Family", ""},
                    {"Serial Number", serial},
                    {"Exact OEM Part Number", ""}};
    };
    // The numbers come in the order of the text table's columns, so a call can be checked against
    // its line there: P002 is 0, 0, 1, 0, 1, 2.
    auto facility = [](const char* asset, int added, int removed, int changed, int unchanged,
                       int unpaired_old, int unpaired_new) {
        return json{{"asset", asset},
                    {"added", added},
                    {"removed", removed},
                    {"changed", changed},
                    {"unchanged", unchanged},
                    {"unpaired_old", unpaired_old},
                    {"unpaired_new", unpaired_new}};
    };
    const json location_key_m5 = {{"Asset", "P002"},
                                  {"Physical Location", "L2"},
                                  {"Make", "Bright"},
                                  {"Model / Version", "M-5"}};
    // In nlohmann's lists, braces become an object if all their elements are pairs that start with
    // a string, and an array otherwise. So {"L2", "L9"} is an array of old and new value, while
    // the "key" lists are objects. The extra braces around the rows of "added", "removed",
    // "changed" and "unpaired" make them arrays of objects, even with one row.
    const json expected = {
        {"old", {{"file", path("old.xlsx")}, {"rows", 5}}},
        {"new", {{"file", path("new.xlsx")}, {"rows", 6}}},
        {"compared_fields",
         {"Asset", "Physical Location", "Item Description", "Make", "Model / Version", "OEM",
          "Product Family", "Serial Number", "Exact OEM Part Number"}},
        {"added",
         {{{"row", 7},
           {"key", {{"Asset", "P001"}, {"Serial Number", "SN6"}}},
           {"values", values("P001", "L4", "Sensor", "Quill", "M-6", "SN6")}}}},
        {"removed",
         {{{"row", 4},
           {"key", {{"Asset", "P001"}, {"Serial Number", "SN3"}}},
           {"values", values("P001", "L3", "Drive", "Volta", "M-3", "SN3")}}}},
        {"changed",
         {{{"key", {{"Asset", "P001"}, {"Serial Number", "SN2"}}},
           {"old_row", 3},
           {"new_row", 3},
           {"fields", {{"Physical Location", {"L2", "L9"}}}}},
          {{"key",
            {{"Asset", "P002"},
             {"Physical Location", "L1"},
             {"Make", "Bright"},
             {"Model / Version", "M-4"}}},
           {"old_row", 5},
           {"new_row", 4},
           {"fields", {{"Item Description", {"Relay", "Relay unit"}}}}}}},
        {"unpaired", {{{"key", location_key_m5}, {"old_rows", {6}}, {"new_rows", {5, 6}}}}},
        {"unchanged", 1},
        {"facilities", {facility("P001", 1, 1, 1, 1, 0, 0), facility("P002", 0, 0, 1, 0, 1, 2)}}};
    // parse throws if stdout holds anything besides the one document. The order of keys in an
    // object does not matter here, the order of rows in an array does.
    EXPECT_EQ(json::parse(run.out), expected);
}

// The arguments and the message may both use {tmp} and {data}, so one case can name the same file
// in each.
struct CompareRefusal {
    std::string label;
    std::vector<std::string> args;
    int status;
    std::string message;  // what stderr must hold; "{tmp}" stands for the scratch folder
};

void PrintTo(const CompareRefusal& c, std::ostream* os) { *os << c.label; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one from CliCompare and make the base ambiguous.
class CompareRefusalTest : public CliCompare,
                           public ::testing::WithParamInterface<CompareRefusal> {};

TEST_P(CompareRefusalTest, ExitsNamingTheFile) {
    const CompareRefusal& c = GetParam();
    Outcome run = run_cli(c.args, tmp_.path());
    EXPECT_EQ(run.status, c.status);
    // A refused comparison leaves stdout empty, so a caller that reads it never takes part of a
    // report for a result.
    EXPECT_EQ(run.out, "");
    // Searched for and not compared whole, as the cases give a part of the message.
    EXPECT_NE(run.err.find(expand(c.message, tmp_.path())), std::string::npos) << run.err;
}

// The first three are files that fail in different ways: one is no workbook, one is a workbook
// without a master's columns, one was never written. They end with 1. The last lacks an argument,
// so it ends with 2, and the message has to name the missing NEW.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareRefusalTest,
    ::testing::Values(
        CompareRefusal{"register_csv",
                       {"compare", "{tmp}/old.csv", "{tmp}/new.xlsx"},
                       1,
                       "\"{tmp}/old.csv\" is not an inventory master: the file is plain text"},
        CompareRefusal{"workbook_without_master_fields",
                       {"compare", "{tmp}/old.xlsx", "{data}/cells.xlsx"},
                       1,
                       "\"{data}/cells.xlsx\" is not an inventory master: its first sheet has no "
                       "column Asset, Sample ID, Physical Location"},
        CompareRefusal{"missing_file",
                       {"compare", "{tmp}/old.xlsx", "{tmp}/gone.xlsx"},
                       1,
                       "\"{tmp}/gone.xlsx\" cannot be compared: The file \"gone.xlsx\" could not "
                       "be opened"},
        CompareRefusal{"one_file_only", {"compare", "{tmp}/old.xlsx"}, 2, "NEW"}));

}  // namespace
