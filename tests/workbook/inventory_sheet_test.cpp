/*
 * Checks the first sheet of the written workbook by a round trip: a small source table becomes
 * output rows, these are written to a temporary file, and the file is read back as JSON. The tests
 * then compare layout, styles and cell values with the shared style constants. The same column map
 * and list of carried columns must go to both the row builder and the writer, since the expected
 * column letters depend on them. Ten master fields fill columns A to J, and carried columns start
 * at K.
 */
#include <gtest/gtest.h>

#include "conversion/output_rows.hpp"
#include "matching/vocabulary.hpp"
#include "styles_json.hpp"
#include "workbook/inventory_writer.hpp"
#include "workbook_reader.hpp"

namespace kestrune {
namespace {

using namespace testing_workbook;

// Writes `rows` and reads back the Inventory sheet.
json inventory_of(const OutputRows& rows, const ColumnMap& m, const std::vector<std::string>& keep,
                  json* whole = nullptr) {
    // The folder is local, so the file is written and read before this function returns; callers
    // get only the parsed JSON.
    TempFolder folder;
    std::string path = folder.file("inventory_master.xlsx");
    write_inventory_master(path, rows, m, "Plant", "", keep);
    json book = read_workbook(path);
    // The whole book is handed out only on request, for checks that need the active sheet or the
    // second sheet.
    if (whole) *whole = book;
    return book["sheets"][0];
}

// Each entry gives a master field its source column and a confidence score. The other six mappable
// fields stay unmapped, so their cells are empty in the body rows.
const ColumnMap MAP{{"Make", {"Vendor", 87}}, {"Serial Number", {"SN", 100}}};

// The three records land on sheet rows 2 to 4. Their values are ones a spreadsheet could alter:
// leading zeros, an exponent, leading signs, formula starts and an escape-like text. The second
// record leaves plant, vendor and serial blank to exercise empty cells.
OutputRows sample_rows(const std::vector<std::string>& keep) {
    SourceTable t({"Plant", "Vendor", "SN", "Notes", "Formula"});
    t.append_row(std::vector<std::string_view>{"North", "ABB", "0042", "", "=1+1"});
    t.append_row(std::vector<std::string_view>{"", "", "", "+A1", "@SUM(A1:A2)"});
    t.append_row(std::vector<std::string_view>{"South", "Siemens", "1e5", "-5", "_x0041_"});
    return build_output_rows(t, MAP, "Plant", {}, "", keep);
}

TEST(InventorySheet, IsTheFirstAndActiveSheetWithFrozenHeaderAndFilter) {
    const std::vector<std::string> keep = {"Notes", "Left over"};
    json book;
    json ws = inventory_of(sample_rows(keep), MAP, keep, &book);
    ASSERT_EQ(book["sheets"].size(), 2u);
    EXPECT_EQ(ws["title"], "Inventory");
    EXPECT_EQ(book["sheets"][1]["title"], "Conversion Summary");
    EXPECT_EQ(book["active"], 0);
    EXPECT_EQ(ws["freeze"], "A2");
    // Ten master fields and two carried columns end at L, the twelfth letter; the header and three
    // records end at row 4.
    EXPECT_EQ(ws["filter"], "A1:L4");
    EXPECT_EQ(ws["merged"], json::array());
    EXPECT_EQ(ws["heights"], json({{"1", 28.0}}));
    EXPECT_EQ(ws["max_row"], 4);
    EXPECT_EQ(ws["max_column"], 12);
}

TEST(InventorySheet, ColumnWidthsFollowTheColumnNames) {
    const std::vector<std::string> keep = {"Notes", "Left over"};
    json ws = inventory_of(sample_rows(keep), MAP, keep);
    const std::pair<const char*, double> expected[] = {{"A", 18}, {"B", 12}, {"C", 22}, {"D", 34},
                                                       {"E", 18}, {"F", 22}, {"G", 18}, {"H", 20},
                                                       {"I", 24}, {"J", 26}, {"K", 18}, {"L", 18}};
    ASSERT_EQ(ws["widths"].size(), std::size(expected));
    // The file holds the character width plus the cell padding, as Excel writes it.
    for (auto [col, width] : expected)
        EXPECT_NEAR(ws["widths"][col].get<double>(), width + 0.7109375, 1e-6) << col;
}

TEST(InventorySheet, HeaderRowNamesMasterFieldsThenCarriedColumns) {
    // "Make" is already a master field and "Notes" is repeated. Neither may add a column, so four
    // requested names give only two carried ones and the sheet stays 12 columns wide.
    const std::vector<std::string> keep = {"Notes", "Make", "Left over", "Notes"};
    json ws = inventory_of(sample_rows(keep), MAP, keep);
    const char* letters = "ABCDEFGHIJKL";
    std::vector<std::string> names(MANDATORY_FIELDS.begin(), MANDATORY_FIELDS.end());
    names.insert(names.end(), {"Notes", "Left over"});
    ASSERT_EQ(ws["max_column"], 12);
    for (std::size_t c = 0; c < names.size(); ++c) {
        // One letter is enough for a cell name here because the last column is L.
        const json& h = ws["cells"][std::string(1, letters[c]) + "1"];
        EXPECT_EQ(h["value"], names[c]);
        EXPECT_EQ(h["type"], "s");
        EXPECT_EQ(h["font"], HDR_FONT);
        // Indexes 0 to 9 are the master fields; carried columns use the lighter header fill from
        // index 10 on.
        EXPECT_EQ(h["fill"], c < 10 ? HDR_FILL : SUB_FILL) << names[c];
        EXPECT_EQ(h["align"], CENTER);
        EXPECT_EQ(h["border"], THIN);
    }
}

TEST(InventorySheet, BodyCellsAreBandedAndEmptyMappedFieldsWarn) {
    const std::vector<std::string> keep = {"Notes", "Left over"};
    json ws = inventory_of(sample_rows(keep), MAP, keep);
    const json& cells = ws["cells"];
    for (int row = 2; row <= 4; ++row) {
        for (char col = 'A'; col <= 'L'; ++col) {
            std::string ref = std::string(1, col) + std::to_string(row);
            // An empty cell must still be present in the file, or it would have no border or fill.
            ASSERT_TRUE(cells.contains(ref)) << ref;
            const json& c = cells[ref];
            EXPECT_EQ(c["font"], BODY_FONT) << ref;
            EXPECT_EQ(c["align"], LEFT) << ref;
            EXPECT_EQ(c["border"], THIN) << ref;
            // C..J are the eight mapped fields; empty ones get the warning fill.
            const bool mappable = col >= 'C' && col <= 'J';
            const bool empty = c["value"].is_null();
            EXPECT_EQ(c["fill"], mappable && empty ? WARN_FILL : band(row)) << ref;
        }
    }
    // Row 3 has a blank facility, make and serial: Asset and Notes stay banded.
    EXPECT_TRUE(cells["A3"]["value"].is_null());
    EXPECT_EQ(cells["A3"]["fill"], ALT_FILL);
    // Column E is Make: it is mapped to "Vendor", but the value is blank on this row, which is
    // enough for the warning fill.
    EXPECT_EQ(cells["E3"]["fill"], WARN_FILL);
    EXPECT_EQ(cells["K2"]["fill"], WHITE_FILL);  // carried "Notes", empty on row 2
    EXPECT_EQ(cells["L3"]["fill"], ALT_FILL);    // carried but not in the table
    EXPECT_EQ(cells["E2"]["fill"], WHITE_FILL);
}

TEST(InventorySheet, SampleIdIsNumericAndEveryOtherValueStaysExactText) {
    const std::vector<std::string> keep = {"Notes", "Formula"};
    json ws = inventory_of(sample_rows(keep), MAP, keep);
    const json& cells = ws["cells"];
    for (int row = 2; row <= 4; ++row) {
        const json& id = cells["B" + std::to_string(row)];
        EXPECT_EQ(id["type"], "n");
        // Sample IDs count from 1 and the first record is on row 2, so row 4 holds 3.
        EXPECT_EQ(id["value"], row - 1);
    }
    const std::pair<const char*, const char*> texts[] = {
        {"I2", "0042"}, {"I4", "1e5"},         {"K3", "+A1"},     {"K4", "-5"},
        {"L2", "=1+1"}, {"L3", "@SUM(A1:A2)"}, {"L4", "_x0041_"}, {"A4", "South"}};
    for (auto [ref, text] : texts) {
        EXPECT_EQ(cells[ref]["type"], "s") << ref;
        EXPECT_EQ(cells[ref]["value"], text) << ref;
    }
}

// With no records the filter still covers the header row, and J is the last of the ten master
// fields.
TEST(InventorySheet, WithoutRowsHoldsTheHeaderAlone) {
    SourceTable t({"Plant"});
    json ws = inventory_of(build_output_rows(t, {}, "Plant", {}, "", {}), {}, {});
    EXPECT_EQ(ws["filter"], "A1:J1");
    EXPECT_EQ(ws["max_row"], 1);
    EXPECT_EQ(ws["cells"]["J1"]["value"], "Exact OEM Part Number");
}

TEST(InventorySheet, ColumnsBeyondZGetTwoLetterNames) {
    std::vector<std::string> columns, keep;
    std::vector<std::string_view> cells;
    // Ten master fields and 20 extras make 30 columns, and column 30 is AD (26 + 4). "Extra 17" is
    // column 27, the first with two letters, AA.
    for (int i = 1; i <= 20; ++i) columns.push_back("Extra " + std::to_string(i));
    keep = columns;
    SourceTable t(columns);
    // The cells are views into the strings of `columns`, which must stay unchanged until the row
    // is appended.
    for (const auto& c : columns) cells.push_back(c);
    t.append_row(cells);
    // Without a facility column the asset comes from the single name "P" instead of the table.
    json ws = inventory_of(build_output_rows(t, {}, std::nullopt, {}, "P", keep), {}, keep);
    EXPECT_EQ(ws["filter"], "A1:AD2");
    EXPECT_EQ(ws["cells"]["AD1"]["value"], "Extra 20");
    EXPECT_EQ(ws["cells"]["AD1"]["fill"], SUB_FILL);
    EXPECT_EQ(ws["cells"]["AA2"]["value"], "Extra 17");
    EXPECT_NEAR(ws["widths"]["AD"].get<double>(), 18.7109375, 1e-6);
}

}  // namespace
}  // namespace kestrune
