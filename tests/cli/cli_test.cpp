// End-to-end: runs the built kestrune-cli on small fixtures and checks its
// exit status, its output streams and, read back by openpyxl, the workbook.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.hpp"

namespace {

using namespace kestrune::testing;
using nlohmann::json;

// Both sheets as openpyxl reads them: {"sheets": [...], "Inventory": [[...]], ...}.
json read_back(const fs::path& workbook, const fs::path& tmp) {
    // The check on the exit status does not stop the function: after a failed run the output is
    // still parsed, and text that is not JSON makes json::parse throw, which fails the calling
    // test as well.
    Outcome run = run_command("/usr/bin/python3",
                              {KESTRUNE_TEST_TOOLS "/read_workbook.py", workbook.string()}, tmp);
    EXPECT_EQ(run.status, 0) << run.err;
    json book = json::object();
    // Set before the loop, so that a book without sheets has an empty list here rather than no key
    // at all.
    book["sheets"] = json::array();
    const json read = json::parse(run.out);
    for (const json& sheet : read.at("sheets")) {
        book["sheets"].push_back(sheet.at("title"));
        // Each title becomes a key beside "sheets". A sheet with that very title would replace the
        // list of titles, so the names the tests look up must differ from it.
        book[sheet.at("title").get<std::string>()] = sheet.at("rows");
    }
    return book;
}

// Finds the column by its text in row 0 and gathers the cells below it. A name that is not in the
// header gives an empty array rather than an error, so a misspelt column shows up as a mismatch
// against the expected values.
json column_of(const json& sheet, const std::string& name) {
    const json& header = sheet.at(0);
    json values = json::array();
    for (std::size_t c = 0; c < header.size(); ++c) {
        // The search goes on after a match: two columns of the same name would give their values
        // one after the other in a single array.
        if (header[c] != name) continue;
        // Starts at 1 to leave the header out. Each row must be at least as wide as the header,
        // because operator[] on a const json array does not check the index.
        for (std::size_t r = 1; r < sheet.size(); ++r) values.push_back(sheet[r][c]);
    }
    return values;
}

// Lines with runs of spaces collapsed, so checks do not depend on the padding.
std::vector<std::string> squeezed_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline also returns a last line that has no line break. Blank lines are kept as empty
    // strings.
    for (std::string line; std::getline(in, line);) {
        std::string s;
        // A space is kept only when the text so far ends in something else, which drops leading
        // spaces and shortens a run to one: "  P001   2  " becomes "P001 2 " here, and the loop
        // below removes the space left at the end. Tabs are not touched.
        for (char c : line)
            if (c != ' ' || (!s.empty() && s.back() != ' ')) s += c;
        while (!s.empty() && s.back() == ' ') s.pop_back();
        lines.push_back(s);
    }
    return lines;
}

// Compares whole lines, so `line` must be given in squeezed form, with single spaces and none at
// its ends. A fragment of a line does not match; tests that look for one search the raw text
// instead.
bool has_line(const std::string& text, const std::string& line) {
    auto lines = squeezed_lines(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The columns that open the Inventory sheet, in this order. The first two are filled by the
// converter and take no mapping; columns carried through from the source follow the tenth.
const std::vector<std::string> MASTER_HEADER = {"Asset",
                                                "Sample ID",
                                                "Physical Location",
                                                "Item Description",
                                                "Make",
                                                "Model / Version",
                                                "OEM",
                                                "Product Family",
                                                "Serial Number",
                                                "Exact OEM Part Number"};

// Works on a copy, so the shared constant stays as it is. The result is compared with the sheet's
// first row as a whole: a column too many, one too few or two swapped ones all fail.
std::vector<std::string> master_header_and(std::vector<std::string> carried) {
    std::vector<std::string> header = MASTER_HEADER;
    header.insert(header.end(), carried.begin(), carried.end());
    return header;
}

TEST(CliInspect, PlantRegisterGivesProposedMappingAndFacilityColumn) {
    kestrune::testing::TempFolder tmp;
    Outcome run = run_cli({"inspect", "{data}/plant.csv"}, tmp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // A successful run must leave stderr empty; scripts can then take any text there as a problem.
    EXPECT_EQ(run.err, "");
    // `column` is a json value rather than a string so that nullptr can be passed for a field
    // without a column, which comes out as null.
    auto mapping = [](const char* field, json column, int confidence) {
        return json{{"field", field}, {"column", column}, {"confidence", confidence}};
    };
    // The complete output, so a key added to inspect must be added here too. "Manufacturer" serves
    // both Make and OEM, at 100 and 40, which shows that one column may fill two fields. The
    // serials are SN001, SN002, SN001 and SN003: inspect reports duplicate_serial as 2, whereas
    // convert's warning for the same file says 1.
    json expected = {
        {"file", KESTRUNE_TEST_DATA "/cli/plant.csv"},
        {"sheets", json::array()},
        {"sheet", nullptr},
        {"header_row", 1},
        {"suggested_header_row", 1},
        {"rows", 4},
        {"columns",
         {"Plant", "Functional Location", "Description", "Manufacturer", "Model number",
          "ManufSerialNo", "Material", "Qty", "Remarks"}},
        // "Functional Location" is a facility synonym too; the earlier column wins.
        {"facility",
         {{"column", "Plant"},
          {"confidence", 100},
          {"candidates",
           {{{"column", "Functional Location"}, {"score", 100}},
            {{"column", "Remarks"}, {"score", 55}},
            {{"column", "Description"}, {"score", 53}}}}}},
        {"mapping",
         {mapping("Physical Location", "Functional Location", 100),
          mapping("Item Description", "Description", 100), mapping("Make", "Manufacturer", 100),
          mapping("Model / Version", "Model number", 100), mapping("OEM", "Manufacturer", 40),
          mapping("Product Family", nullptr, 0), mapping("Serial Number", "ManufSerialNo", 76),
          mapping("Exact OEM Part Number", "Material", 70), mapping("Stock Quantity", "Qty", 100)}},
        {"problems",
         {{"duplicate_serial", 2},
          {"blank_critical", 0},
          {"suspect_serial", 0},
          {"blank_asset", 0}}}};
    // Compared as parsed values, so neither white space nor the order of keys in the output
    // matters. The order inside arrays does.
    EXPECT_EQ(json::parse(run.out), expected);
}

TEST(CliInspect, RegisterWithoutFacilityColumnGivesNull) {
    kestrune::testing::TempFolder tmp;
    Outcome run = run_cli({"inspect", "{data}/no_facility.csv"}, tmp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // A best score of 44 is not enough for a proposal, so the column is null and the confidence 0,
    // yet the candidates are still listed, best first. In facility_cli_test.cpp a score of 53 does
    // lead to a proposal.
    EXPECT_EQ(json::parse(run.out).at("facility"),
              json::parse(R"({"column": null, "confidence": 0, "candidates": [
                  {"column": "Serial No", "score": 44}, {"column": "Model", "score": 43},
                  {"column": "Manufacturer", "score": 40}]})"));
}

TEST(CliDump, WorkbookCellsComeOutAsTheirTexts) {
    kestrune::testing::TempFolder tmp;
    Outcome run = run_cli({"dump", "{data}/cells.xlsx"}, tmp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Every cell comes out as a string, whatever its type: a whole number without a decimal point,
    // a date without a time where it has none, a boolean in capitals, an empty cell as "". The
    // outer spaces of "  spaced  " and the zeros of "007" stay, and "NA" remains text instead of
    // counting as blank.
    json expected = {{"columns", {"Tag", "Qty", "Ratio", "Installed", "Active", "Note"}},
                     {"rows",
                      {{"T-001", "42", "3.5", "2024-01-05", "TRUE", "  spaced  "},
                       {"T-002", "-2", "0.1", "2024-01-05 13:45:00", "FALSE", ""},
                       {"007", "1234567", "1e-05", "", "", "NA"}}}};
    EXPECT_EQ(json::parse(run.out), expected);
}

TEST(CliDump, CsvCellsKeepQuotesLineBreaksAndSpaces) {
    kestrune::testing::TempFolder tmp;
    Outcome run = run_cli({"dump", "{data}/plant.csv"}, tmp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Copied out of the parsed document, which is a temporary and gone after this statement; a
    // reference would be left dangling.
    json rows = json::parse(run.out).at("rows");
    // Four records, although a quoted cell in the last one holds a line break, so a reader that
    // split on lines would find more. The test stops here on a wrong count because the indexes
    // below are not checked.
    ASSERT_EQ(rows.size(), 4u);
    // dump shows the cell with its spaces. The conversion trims it: the same row has the asset
    // "P002" in the convert test below.
    EXPECT_EQ(rows[1][0], " P002 ");
    EXPECT_EQ(rows[1][2], "HMI, panel");
    EXPECT_EQ(rows[1][8], "replaced 2021, see \"log\"");
    EXPECT_EQ(rows[2][3], " Volta Drives ");
    EXPECT_EQ(rows[2][8], "");
    EXPECT_EQ(rows[3][7], "007");
    EXPECT_EQ(rows[3][8], "line1\nline2");
}

TEST(CliConvert, PlantRegisterWithTheWizardsDefaults) {
    kestrune::testing::TempFolder tmp;
    Outcome run = run_cli({"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx"}, tmp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The warnings about the data belong to the normal output and are looked for on stdout below,
    // so stderr stays empty even though this register has some.
    EXPECT_EQ(run.err, "");

    // The summary page's table, warnings and the closing line.
    EXPECT_TRUE(has_line(run.out, "P001 2 9 / 10 Product Family 1 Review")) << run.out;
    // The duplicate count is kept per facility. Both rows with SN001 belong to P001, whose line
    // above counts 1; the rows of P002 hold SN002 and SN003, so it counts 0. Nine of ten fields
    // are filled, and the missing one is named.
    EXPECT_TRUE(has_line(run.out, "P002 2 9 / 10 Product Family 0 Review")) << run.out;
    // The sums of the two lines above: 2 + 2 rows and 1 + 0 duplicates.
    EXPECT_TRUE(has_line(run.out, "TOTAL 4 1")) << run.out;
    // Searched in the raw output and not through has_line(), which would collapse the double
    // spaces that are part of this text.
    EXPECT_NE(run.out.find("⚠  Unmapped fields: Product Family  — these columns will be blank "
                           "in the output.\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("⚠  1 duplicate serial number(s) detected. Review before uploading.\n"),
              std::string::npos)
        << run.out;
    // The message names the real path, with {tmp} already replaced by the scratch folder.
    EXPECT_NE(run.out.find("Exported 4 rows → " + (tmp.path() / "out.xlsx").string() + "\n"),
              std::string::npos)
        << run.out;

    json book = read_back(tmp.path() / "out.xlsx", tmp.path());
    // The order of the sheets counts too. The extra parentheses are needed because the
    // preprocessor would otherwise take the comma inside the braces as one between macro
    // arguments.
    EXPECT_EQ(book.at("sheets"), (json{"Inventory", "Conversion Summary"}));
    const json& inventory = book.at("Inventory");
    EXPECT_EQ(inventory.at(0), json(master_header_and({"Qty"})));
    // The header and the four data rows.
    EXPECT_EQ(inventory.size(), 5u);
    // Sample ID is a number, while the carried Qty stays text, "3". OEM repeats the manufacturer
    // because the proposed mapping uses that column for both, and the unmapped Product Family is
    // an empty string.
    EXPECT_EQ(inventory.at(1),
              (json{"P001", 1, "P001-A01-L1", "PLC unit 1", "Northwind Controls", "M-100",
                    "Northwind Controls", "", "SN001", "MAT-000001", "3"}));
    // The Sample ID here is 3 although this is only the second row of P001: the numbering runs
    // through the whole sheet and does not restart for each facility. The source cell is " Volta
    // Drives ", so mapped values are trimmed as well.
    EXPECT_EQ(inventory.at(3), (json{"P001", 3, "P001-A03-L3", "Drive unit 7", "Volta Drives",
                                     "M-300", "Volta Drives", "", "SN001", "MAT-000003", "12"}));
    EXPECT_EQ(column_of(inventory, "Asset"), (json{"P001", "P002", "P001", "P002"}));
    // "007" keeps its zeros and "0" is not taken for blank, because a carried cell is written as
    // its text.
    EXPECT_EQ(column_of(inventory, "Qty"), (json{"3", "0", "12", "007"}));

    // The per-facility rows of the summary sheet start at row 5.
    const json& summary = book.at("Conversion Summary");
    // Stops the test when the sheet is too short, since the rows below are reached by unchecked
    // index.
    ASSERT_GE(summary.size(), 7u);
    // Keeps the cells the test is about and ignores those further right. The row must have at
    // least six cells, or the end iterator would lie outside it.
    auto first_six = [](const json& row) {
        return json(std::vector<json>(row.begin(), row.begin() + 6));
    };
    // Index 4 is the sheet's row 5, as the array counts from 0. The sheet says "Review Required"
    // where the printed table says "Review".
    EXPECT_EQ(first_six(summary[4]),
              (json{"P001", 2, "9 / 10", "Product Family", 1, "Review Required"}));
    EXPECT_EQ(first_six(summary[5]),
              (json{"P002", 2, "9 / 10", "Product Family", 0, "Review Required"}));
}

// The Asset column of many_plants.csv: F01 … F41, with the given rows renamed.
json many_plants_assets(const std::map<int, std::string>& renamed) {
    // The keys of `renamed` are row indexes from 0, one less than the number in the name: {39,
    // "Last Listed"} replaces F40.
    json assets = json::array();
    for (int i = 0; i < 41; ++i) {
        auto it = renamed.find(i);
        // Pads to two digits: i = 8 gives "F09" and i = 9 gives "F10".
        std::string own = (i < 9 ? "F0" : "F") + std::to_string(i + 1);
        assets.push_back(it == renamed.end() ? own : it->second);
    }
    return assets;
}

// One run of convert and what it must produce. The cases below fill the members by position, so a
// new member belongs at the end or every case has to be changed.
struct OptionCase {
    std::string label;
    std::vector<std::string> args;  // after FILE -o OUT
    std::string input = "plant.csv";
    std::vector<std::string> carried;  // the Inventory columns after the master fields
    std::string column;                // one column to check ...
    json values;                       // ... and its values, top to bottom
    std::string absent_text;           // a text stdout must not hold, when not empty
};

// GoogleTest finds this overload through the type's namespace and prints the label when a case
// fails. Without it the message would show the raw bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.label; }

class ConvertOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ConvertOptionTest, ShapesTheWrittenWorkbook) {
    const OptionCase& c = GetParam();
    kestrune::testing::TempFolder tmp;
    // The input and the output come first and the case's options after them, so a case changes the
    // file only through `input`.
    std::vector<std::string> args = {"convert", "{data}/" + c.input, "-o", "{tmp}/out.xlsx"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome run = run_cli(args, tmp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The file is read by openpyxl rather than by the project's own reader, so a mistake shared by
    // writer and reader cannot hide here.
    json inventory = read_back(tmp.path() / "out.xlsx", tmp.path()).at("Inventory");
    // Checked in every case, so a case about a single column also proves that its option added or
    // removed no other one.
    EXPECT_EQ(inventory.at(0), json(master_header_and(c.carried)));
    EXPECT_EQ(column_of(inventory, c.column), c.values);
    // An empty text must skip the check: find("") succeeds at position 0, so the comparison with
    // npos would fail in every case that has nothing to exclude.
    if (!c.absent_text.empty()) {
        EXPECT_EQ(run.out.find(c.absent_text), std::string::npos) << run.out;
    }
}

// No name generator is passed, so the tests are numbered and a case inserted in the middle shifts
// the numbers after it. Carried columns follow the order of the source file, not that of the
// options: Manufacturer is its fourth column and Qty its eighth, so --carry Manufacturer gives
// {"Manufacturer", "Qty"}. Qty is carried by default through its mapping to Stock Quantity, and
// unmapping that field drops it.
INSTANTIATE_TEST_SUITE_P(
    Options, ConvertOptionTest,
    ::testing::Values(
        OptionCase{"no_carry_drops_stock_quantity",
                   {"--no-carry", "Qty"},
                   "plant.csv",
                   {},
                   "Serial Number",
                   {"SN001", "SN002", "SN001", "SN003"},
                   ""},
        OptionCase{"carry_adds_in_source_order",
                   {"--carry", "Remarks"},
                   "plant.csv",
                   {"Qty", "Remarks"},
                   "Remarks",
                   {"spare on shelf", "replaced 2021, see \"log\"", "", "line1\nline2"},
                   ""},
        OptionCase{"rename_one_facility",
                   {"--rename", "P001=North Plant"},
                   "plant.csv",
                   {"Qty"},
                   "Asset",
                   {"North Plant", "P002", "North Plant", "P002"},
                   ""},
        OptionCase{"rename_value_and_asset_are_trimmed",
                   {"--rename", " P002 = South "},
                   "plant.csv",
                   {"Qty"},
                   "Asset",
                   {"P001", "South", "P001", "South"},
                   ""},
        // The wizard lists the facility column in every mapping list, but
        // never offers it for carrying through.
        OptionCase{"stock_quantity_on_facility_column_is_not_carried",
                   {"--map", "Stock Quantity=Plant"},
                   "plant.csv",
                   {},
                   "Asset",
                   {"P001", "P002", "P001", "P002"},
                   "Carried through: 'Plant'"},
        // The wizard's boxes follow the mapping as step 3 is shown: a column
        // ticked there and then chosen for a field is carried as well.
        OptionCase{"carry_a_mapped_column",
                   {"--carry", "Manufacturer"},
                   "plant.csv",
                   {"Manufacturer", "Qty"},
                   "Manufacturer",
                   {"Northwind Controls", "Acme Automation", "Volta Drives", "Brightline"},
                   ""},
        OptionCase{"rename_the_last_listed_value",
                   {"--rename", "F40=Last Listed"},
                   "many_plants.csv",
                   {},
                   "Asset",
                   many_plants_assets({{39, "Last Listed"}}),
                   ""},
        OptionCase{"map_fills_unmapped_field",
                   {"--map", "Product Family=Remarks"},
                   "plant.csv",
                   {"Qty"},
                   "Product Family",
                   {"spare on shelf", "replaced 2021, see \"log\"", "", "line1\nline2"},
                   "Unmapped fields"},
        OptionCase{"map_moves_field_to_another_column",
                   {"--map", "Serial Number=Material"},
                   "plant.csv",
                   {"Qty"},
                   "Serial Number",
                   {"MAT-000001", "MAT-000002", "MAT-000003", "MAT-000004"},
                   "duplicate serial"},
        OptionCase{"unmap_empties_field",
                   {"--unmap", "OEM"},
                   "plant.csv",
                   {"Qty"},
                   "OEM",
                   {"", "", "", ""},
                   ""},
        OptionCase{"unmapped_stock_quantity_is_not_carried",
                   {"--unmap", "Stock Quantity"},
                   "plant.csv",
                   {},
                   "Make",
                   {"Northwind Controls", "Acme Automation", "Volta Drives", "Brightline"},
                   ""},
        OptionCase{"no_facility_column_with_facility",
                   {"--facility", "  Plant A "},
                   "no_facility.csv",
                   {"Qty"},
                   "Asset",
                   {"Plant A", "Plant A"},
                   ""}));

// One run that must fail. In the cases below, status 1 stands for a file that cannot be read,
// converted as it is or saved, and status 2 for a command line that is wrong in itself or does not
// fit the file.
struct RefusalCase {
    std::string label;
    std::vector<std::string> args;
    int status;
    std::string message;  // what stderr must hold
    bool prefix = false;  // stderr starts with `message` rather than being exactly it
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, ExitsWithStatusAndMessageAndWritesNothing) {
    const RefusalCase& c = GetParam();
    kestrune::testing::TempFolder tmp;
    // The scratch folder must still be empty after the run, so the cases take their inputs from
    // {data} and nothing may be prepared in {tmp}.
    Outcome run = run_cli(c.args, tmp.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.prefix) {
        // With an empty message this compares two empty strings and always holds. The cases that
        // use it, such as "no_command", therefore check only the status and leave the wording of
        // stderr open.
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << run.err;
    } else {
        // The whole of stderr, so a second message or a missing line break fails.
        EXPECT_EQ(run.err, c.message + "\n");
    }
    // No workbook, no folder, no temporary file left in the scratch folder.
    EXPECT_TRUE(fs::is_empty(tmp.path()));
    // The status is tested first for a reason: "no_command" has no arguments, and at(0) would
    // throw on its empty list. As its status is 2, the right side is never evaluated. A convert
    // that ends with status 1 is left out, so its stdout is not checked.
    if (c.status == 2 || c.args.at(0) == "inspect") {
        EXPECT_EQ(run.out, "");
    }
}

// The wizard's header-problem dialog, its three parts as one text.
const std::string HEADER_PROBLEM =
    "HEADER ROW PROBLEM DETECTED\n2 of 4 columns have no recognisable name.\n\n"
    "This usually means your spreadsheet has merged or grouped\n"
    "headers across multiple rows. The converter requires a\n"
    "single header row in Row 1 with one clear name per column.\n\n"
    "Please fix your spreadsheet and try again.\n\n"
    "How to fix:  Delete any merged/grouped header rows above your data.\n"
    "Ensure Row 1 contains your actual column names.";

// Some cases mark a limit together with one that succeeds above. F41 is refused while F40 can be
// renamed, which fixes the limit at exactly 40 values. "Qty " with a trailing space is an unknown
// column, so column names are matched as given, whereas the two sides of --rename are trimmed.
// Asset counts as unknown to --unmap because it is filled automatically.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        RefusalCase{
            "missing_file", {"inspect", "{tmp}/nothing.csv"}, 1, "Could not read file:\n", true},
        RefusalCase{"text_read_as_workbook",
                    {"inspect", "{data}/not_a_workbook.txt"},
                    1,
                    "Could not read file:\n",
                    true},
        RefusalCase{"header_only",
                    {"inspect", "{data}/header_only.csv"},
                    1,
                    "File appears empty or has too few columns."},
        RefusalCase{"one_column",
                    {"convert", "{data}/one_column.csv", "-o", "{tmp}/out.xlsx"},
                    1,
                    "File appears empty or has too few columns."},
        RefusalCase{"header_problem", {"inspect", "{data}/header_problem.csv"}, 1, HEADER_PROBLEM},
        RefusalCase{"header_problem_convert",
                    {"convert", "{data}/header_problem.csv", "-o", "{tmp}/out.xlsx"},
                    1,
                    HEADER_PROBLEM},
        RefusalCase{"no_facility_column",
                    {"convert", "{data}/no_facility.csv", "-o", "{tmp}/out.xlsx"},
                    1,
                    "No facility/plant column detected. Enter the facility name that applies to "
                    "all rows in this export with --facility NAME."},
        RefusalCase{
            "blank_facility",
            {"convert", "{data}/no_facility.csv", "-o", "{tmp}/out.xlsx", "--facility", "  "},
            2,
            "Please enter a facility / asset name."},
        RefusalCase{"unknown_field",
                    {"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx", "--map", "Colour=Qty"},
                    2,
                    "Unknown field 'Colour' in --map. Fields that can be mapped: Physical "
                    "Location, Item Description, Make, Model / Version, OEM, Product Family, "
                    "Serial Number, Exact OEM Part Number, Stock Quantity (Asset and Sample ID "
                    "are filled automatically)."},
        RefusalCase{"unknown_field_unmap",
                    {"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx", "--unmap", "Asset"},
                    2,
                    "Unknown field 'Asset' in --unmap.",
                    true},
        RefusalCase{"unknown_column",
                    {"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx", "--map", "Make=Brand"},
                    2,
                    "Unknown column 'Brand' in --map Make=Brand. Columns in this file: 'Plant', "
                    "'Functional Location', 'Description', 'Manufacturer', 'Model number', "
                    "'ManufSerialNo', 'Material', 'Qty', 'Remarks'."},
        RefusalCase{"map_without_equals",
                    {"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx", "--map", "Make"},
                    2,
                    "--map expects FIELD=COLUMN, got 'Make'."},
        RefusalCase{"field_mapped_and_unmapped",
                    {"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx", "--map", "OEM=Remarks",
                     "--unmap", "OEM"},
                    2,
                    "'OEM' is given twice: --map OEM=Remarks and --unmap OEM."},
        RefusalCase{"carry_facility_column",
                    {"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx", "--carry", "Plant"},
                    2,
                    "'Plant' cannot be carried through: it is the facility column."},
        RefusalCase{"carry_unknown_column",
                    {"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx", "--no-carry", "Qty "},
                    2,
                    "Unknown column 'Qty ' in --no-carry.",
                    true},
        RefusalCase{"carry_and_no_carry",
                    {"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx", "--carry", "Remarks",
                     "--no-carry", "Remarks"},
                    2,
                    "'Remarks' is given to both --carry and --no-carry."},
        RefusalCase{
            "rename_unknown_value",
            {"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx", "--rename", "P003=South"},
            2,
            "Unknown facility value 'P003' in --rename. Values of 'Plant': 'P001', "
            "'P002'."},
        // The wizard has no way to put one name on every row of a register
        // with a facility column, so neither has the command line.
        RefusalCase{"facility_with_detected_facility_column",
                    {"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx", "--facility", "Site X"},
                    2,
                    "This file has a facility column, 'Plant', and its values give the asset "
                    "names: rename them with --rename VALUE=ASSET. --facility is for a file "
                    "without one."},
        RefusalCase{
            "rename_beyond_the_listed_values",
            {"convert", "{data}/many_plants.csv", "-o", "{tmp}/out.xlsx", "--rename", "F41=Beyond"},
            2,
            "Facility value 'F41' cannot be renamed: only the first 40 values of 'Plant' "
            "are listed for naming, and the others keep their own text. Listed: 'F01', ",
            true},
        RefusalCase{"rename_to_blank",
                    {"convert", "{data}/plant.csv", "-o", "{tmp}/out.xlsx", "--rename", "P001= "},
                    2,
                    "All facility entries must have a name (in --rename P001= )."},
        RefusalCase{"rename_without_facility_column",
                    {"convert", "{data}/no_facility.csv", "-o", "{tmp}/out.xlsx", "--facility",
                     "Plant A", "--rename", "P001=North"},
                    2,
                    "--rename renames values of the facility column; with --facility every row "
                    "gets that one name."},
        RefusalCase{"blank_output",
                    {"convert", "{data}/plant.csv", "-o", " "},
                    2,
                    "Please specify a save location."},
        RefusalCase{"output_folder_missing",
                    {"convert", "{data}/plant.csv", "-o", "{tmp}/missing/out.xlsx"},
                    1,
                    "Could not save file:\n",
                    true},
        RefusalCase{"output_is_a_folder",
                    {"convert", "{data}/plant.csv", "-o", "{tmp}"},
                    1,
                    "Could not save file:\n",
                    true},
        RefusalCase{"no_command", {}, 2, "", true},
        RefusalCase{"convert_without_output", {"convert", "{data}/plant.csv"}, 2, "", true},
        RefusalCase{"unknown_option", {"inspect", "{data}/plant.csv", "--fast"}, 2, "", true}));

TEST(CliHelp, NamesEveryCommandAndOption) {
    kestrune::testing::TempFolder tmp;
    // --help is a successful run: its text is expected on stdout and the status is 0, unlike a
    // missing command, which ends with 2.
    Outcome top = run_cli({"--help"}, tmp.path());
    EXPECT_EQ(top.status, 0);
    for (const char* word : {"inspect", "dump", "convert", "compare", "Exit status"})
        EXPECT_NE(top.out.find(word), std::string::npos) << word;
    // The help of a command is separate from the general one. "Model / Version" is among the words
    // because the field names have to be typed exactly in --map and --unmap, so the help must show
    // them.
    Outcome convert = run_cli({"convert", "--help"}, tmp.path());
    EXPECT_EQ(convert.status, 0);
    for (const char* word : {"--output", "--facility", "--rename", "--map", "--unmap", "--carry",
                             "--no-carry", "Model / Version"})
        EXPECT_NE(convert.out.find(word), std::string::npos) << word;
}

}  // namespace

namespace {

// A register of `rows` rows, enough for the progress line to be drawn.
fs::path big_register(const fs::path& folder, int rows) {
    fs::path path = folder / "big.csv";
    // The stream is closed when the function returns, which puts the buffered rest on disk before
    // the caller starts the program on the file.
    std::ofstream out(path);
    out << "Plant,Functional Location,Manufacturer,Model,Serial Number\n";
    // Each row has its own serial number and all share one facility, so neither duplicates nor a
    // long list of facilities gets into the output.
    for (int r = 0; r < rows; ++r) out << "P1,L" << r << ",ACME,M1,SN" << r << '\n';
    return path;
}

TEST(CliConvert, ProgressGoesToATerminalOnlyAndIsClearedAtTheEnd) {
    kestrune::testing::TempFolder tmp;
    // Large enough for both steps to report a percentage; a small fixture could finish before a
    // line is drawn.
    const fs::path input = big_register(tmp.path(), 60000);

    // stderr a file: nothing but results.
    Outcome quiet = run_cli({"convert", input.string(), "-o", "{tmp}/quiet.xlsx"}, tmp.path());
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");

    // stderr a terminal (script(1) gives the program one): the step and how
    // far it has come, each line cleared once its step ends.
    const std::string command = shell_quoted(KESTRUNE_CLI) + " convert " +
                                shell_quoted(input.string()) + " -o " +
                                shell_quoted((tmp.path() / "shown.xlsx").string());
    // -q leaves out script's own messages, -e passes on the exit status of the program, without
    // which the check below would only see that of script, and /dev/null takes the recording. The
    // command is one string run by a shell, hence the quoted paths.
    Outcome shown = run_command("script", {"-q", "-e", "-c", command, "/dev/null"}, tmp.path());
    ASSERT_EQ(shown.status, 0) << shown.out << shown.err;
    // The terminal carries stdout and stderr together, so the progress line is looked for in `out`
    // although the program writes it to stderr.
    EXPECT_TRUE(std::regex_search(shown.out, std::regex("Reading… [0-9]+%"))) << shown.out;
    EXPECT_TRUE(std::regex_search(shown.out, std::regex("Writing… [0-9]+%"))) << shown.out;
    // The last time the line was drawn. Searching for the clearing sequence from here matters,
    // because an earlier one, such as that of the reading step, would otherwise satisfy the check.
    const std::size_t last = shown.out.rfind("Writing… ");
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(shown.out.find("\r\033[K", last), std::string::npos) << "line not cleared";
    // The row count is printed with a thousands separator.
    EXPECT_NE(shown.out.find("Exported 60,000 rows"), std::string::npos) << shown.out;
}

}  // namespace
