/*
 * Checks the second sheet of the written workbook, which sums up the conversion per facility and
 * lists where each master field came from. Helpers build rows and a column map, write a workbook
 * to a temporary folder and return the summary sheet as JSON. The rows supply the facilities,
 * counts and duplicate serials, while the map given to the writer supplies the mapping counts, the
 * status and the reference table. Blocks below the facility rows move down by one row per
 * facility. A last test checks the generation time text with a fixed time zone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <regex>

#include "conversion/output_rows.hpp"
#include "matching/vocabulary.hpp"
#include "styles_json.hpp"
#include "workbook/inventory_writer.hpp"
#include "workbook/sheets.hpp"
#include "workbook_reader.hpp"

namespace kestrune {
namespace {

using namespace testing_workbook;

// Writes without carried columns and returns the sheet at index 1; index 0 is the inventory.
json summary_of(const OutputRows& rows, const ColumnMap& m,
                const std::optional<std::string>& fac_col, std::string_view single) {
    TempFolder folder;
    std::string path = folder.file("out.xlsx");
    write_inventory_master(path, rows, m, fac_col, single, {});
    return read_workbook(path)["sheets"][1];
}

// One source column stands in for all the mappable fields, which is enough for tests that only
// need a field to count as mapped.
ColumnMap all_mapped() {
    ColumnMap m;
    for (std::string_view field : MAPPABLE_FIELDS) m[std::string(field)] = {"SN", 100};
    return m;
}

// These rows are always built with Serial Number alone mapped. The map passed to summary_of is
// separate, so tests can vary the mapping shown without changing the rows.
OutputRows rows_with_serials(std::vector<std::pair<std::string_view, std::string_view>> cells) {
    SourceTable t({"Plant", "SN"});
    for (auto [plant, serial] : cells) t.append_row(std::vector<std::string_view>{plant, serial});
    return build_output_rows(t, {{"Serial Number", {"SN", 100}}}, "Plant", {}, "", {});
}

std::string ref(char col, std::size_t row) { return std::string(1, col) + std::to_string(row); }

// Where the blocks of the sheet land for a number of facilities.
struct LayoutCase {
    // The number of distinct facilities, one record each. The test has three names to give out, so
    // it must not exceed 3.
    std::size_t facilities;
};
// Lets googletest print the case in words when a test fails.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.facilities << " facilities"; }

class SummaryLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SummaryLayout, BlocksFollowTheFacilityCount) {
    // Facilities start on row 5 and the total follows them; then come a blank row, the reference
    // title, its header and ten fields. For three facilities these are rows 5 to 7, 8, 9, 10, 11
    // and 12 to 21.
    const std::size_t f = GetParam().facilities;
    std::vector<std::pair<std::string_view, std::string_view>> cells;
    // `cells` keeps views into these strings, so they must outlive it.
    static const std::string names[] = {"North", "South", "East"};
    for (std::size_t i = 0; i < f; ++i) cells.push_back({names[i], "X"});
    json ws = summary_of(rows_with_serials(cells), all_mapped(), "Plant", "");
    const json& c = ws["cells"];

    EXPECT_EQ(ws["freeze"], "A5");
    EXPECT_TRUE(ws["filter"].is_null());
    std::vector<std::string> merged = {"A1:G1", "A2:G2",
                                       "A" + std::to_string(7 + f) + ":G" + std::to_string(7 + f)};
    // Sorted as text to match the order in the reader's list. With three facilities "A10:G10"
    // comes before "A1:G1", because '0' sorts before ':'.
    std::sort(merged.begin(), merged.end());
    EXPECT_EQ(ws["merged"], json(merged));
    EXPECT_EQ(ws["heights"], json({{"1", 26.0}, {"3", 8.0}}));
    // The last field is on row 9 + f + 9.
    EXPECT_EQ(ws["max_row"], 18 + f);

    for (std::size_t i = 0; i < f; ++i) EXPECT_EQ(c[ref('A', 5 + i)]["value"], names[i]);
    const std::size_t total = 5 + f;
    EXPECT_EQ(c[ref('A', total)]["value"], "TOTAL");
    // One record per facility makes the total equal to the number of facilities.
    EXPECT_EQ(c[ref('B', total)]["value"], f);
    // The facilities share the serial "X", yet the total is 0: a serial repeated in another
    // facility is not a duplicate.
    EXPECT_EQ(c[ref('E', total)]["value"], 0);
    // The spacer row between the blocks has no cell in column A at all, not even a styled one.
    EXPECT_FALSE(c.contains(ref('A', 6 + f)));
    EXPECT_EQ(c[ref('A', 7 + f)]["value"], "Column Mapping Reference");
    EXPECT_EQ(c[ref('A', 8 + f)]["value"], "Master Field");
    for (std::size_t i = 0; i < MANDATORY_FIELDS.size(); ++i) {
        const json& field = c[ref('A', 9 + f + i)];
        EXPECT_EQ(field["value"], MANDATORY_FIELDS[i]);
        // Banding follows the sheet row, not the position in the list, so the first field changes
        // colour with the facility count.
        EXPECT_EQ(field["fill"], band(static_cast<int>(9 + f + i)));
    }
}

// Zero facilities puts the total directly under the header, on row 5.
INSTANTIATE_TEST_SUITE_P(Counts, SummaryLayout,
                         ::testing::Values(LayoutCase{0}, LayoutCase{1}, LayoutCase{3}));

TEST(SummarySheet, TitleGenerationTimeHeaderAndWidths) {
    json ws = summary_of(rows_with_serials({{"North", "1"}}), all_mapped(), "Plant", "");
    const json& c = ws["cells"];
    EXPECT_EQ(c["A1"]["value"], "Kestrune Inventory Converter \u2014 Conversion Summary");
    EXPECT_EQ(c["A1"]["font"], TITLE_FONT);
    EXPECT_EQ(c["A1"]["align"], CENTER);
    EXPECT_EQ(c["A1"]["fill"], no_fill());
    EXPECT_EQ(c["A1"]["border"], NO_BORDER);

    // The text holds the current time, so only its form is checked, including the two spaces
    // between date and time. The exact conversion is tested with a fixed time at the end.
    const std::string generated = c["A2"]["value"];
    EXPECT_TRUE(std::regex_match(generated,
                                 std::regex("Generated: [0-3][0-9] (January|February|March|April|"
                                            "May|June|July|August|September|October|November|"
                                            "December) [0-9]{4}  [0-2][0-9]:[0-5][0-9]")))
        << generated;
    EXPECT_EQ(c["A2"]["font"], SMALL_FONT);
    // Unlike the title, this line has no vertical alignment and no wrapping; the reader reports
    // the unset value as null.
    EXPECT_EQ(c["A2"]["align"],
              json({{"horizontal", "center"}, {"vertical", nullptr}, {"wrap", false}}));
    EXPECT_EQ(c["A2"]["border"], NO_BORDER);

    const char* headers[] = {"Facility / Asset",   "Rows",           "Fields Mapped",
                             "Unmapped Mandatory", "Dup. Serial #s", "Status"};
    for (int i = 0; i < 6; ++i) {
        const json& h = c[ref(static_cast<char>('A' + i), 4)];
        EXPECT_EQ(h["value"], headers[i]);
        EXPECT_EQ(h["font"], HDR_FONT);
        EXPECT_EQ(h["fill"], HDR_FILL);
        EXPECT_EQ(h["align"], CENTER);
        EXPECT_EQ(h["border"], THIN);
    }
    // The table header ends at F; G is used only by the merged rows.
    EXPECT_FALSE(c.contains("G4"));

    const std::pair<const char*, double> widths[] = {{"A", 28}, {"B", 10}, {"C", 16},
                                                     {"D", 30}, {"E", 16}, {"F", 16}};
    ASSERT_EQ(ws["widths"].size(), 6u);  // G keeps the default width
    for (auto [col, width] : widths)
        EXPECT_NEAR(ws["widths"][col].get<double>(), width + 0.7109375, 1e-6) << col;
}

TEST(SummarySheet, FacilityRowsShowCountsMappingAndStatus) {
    // North has A1 twice, the blank facility has B2 twice, and South has A1 once. Facilities are
    // listed in order of first appearance, so the blank one comes second although its records are
    // not adjacent.
    OutputRows rows = rows_with_serials({{"North", "A1"},
                                         {"North", "A1"},
                                         {"", "B2"},
                                         {"North", "C3"},
                                         {"South", "A1"},
                                         {"", "B2"}});
    ColumnMap m = all_mapped();
    // An entry without a source column and an entry missing from the map both count as unmapped,
    // so one field is given each form.
    m["OEM"] = {std::nullopt, 0};
    m.erase("Product Family");
    json ws = summary_of(rows, m, "Plant", "");
    const json& c = ws["cells"];

    struct Expected {
        const char* asset;
        int count, duplicates;
    };
    const Expected facilities[] = {{"North", 3, 1}, {"", 2, 1}, {"South", 1, 0}};
    for (std::size_t i = 0; i < std::size(facilities); ++i) {
        const std::size_t row = 5 + i;
        const json& fill = band(static_cast<int>(row));
        const json& a = c[ref('A', row)];
        // The blank facility keeps its own row with an empty label instead of being dropped or
        // merged into another one.
        if (*facilities[i].asset)
            EXPECT_EQ(a["value"], facilities[i].asset);
        else
            EXPECT_TRUE(a["value"].is_null());
        EXPECT_EQ(c[ref('B', row)]["type"], "n");
        EXPECT_EQ(c[ref('B', row)]["value"], facilities[i].count);
        // Asset and Sample ID count as mapped: those two plus six of the eight mappable fields
        // make 8 of 10.
        EXPECT_EQ(c[ref('C', row)]["value"], "8 / 10");
        // Unmapped fields are joined in the order of the master fields, whether their entry is
        // empty or missing.
        EXPECT_EQ(c[ref('D', row)]["value"], "OEM, Product Family");
        EXPECT_EQ(c[ref('D', row)]["align"], LEFT);
        EXPECT_EQ(c[ref('E', row)]["type"], "n");
        EXPECT_EQ(c[ref('E', row)]["value"], facilities[i].duplicates);
        for (char col : {'A', 'B', 'C', 'D', 'E'}) {
            EXPECT_EQ(c[ref(col, row)]["font"], BODY_FONT);
            EXPECT_EQ(c[ref(col, row)]["fill"], fill);
            EXPECT_EQ(c[ref(col, row)]["border"], THIN);
            if (col != 'D') {
                EXPECT_EQ(c[ref(col, row)]["align"], CENTER);
            }
        }
        // Unmapped fields mean review, whatever the duplicates.
        EXPECT_EQ(c[ref('F', row)]["value"], "Review Required");
        EXPECT_EQ(c[ref('F', row)]["font"], AMBER_FONT);
        EXPECT_EQ(c[ref('F', row)]["fill"], AMBER_FILL);
    }
    EXPECT_EQ(c["A5"]["fill"], ALT_FILL);
    for (char col = 'A'; col <= 'F'; ++col) {
        // Three facilities on rows 5 to 7 put the total on row 8.
        const json& t = c[ref(col, 8)];
        EXPECT_EQ(t["font"], BOLD_FONT);
        EXPECT_EQ(t["fill"], LIGHT_FILL);
        EXPECT_EQ(t["align"], CENTER);
        EXPECT_EQ(t["border"], THIN);
    }
    // The totals add up the rows above: 3 + 2 + 1 records and 1 + 1 + 0 duplicates. A1 in both
    // North and South adds nothing.
    EXPECT_EQ(c["B8"]["value"], 6);
    EXPECT_EQ(c["E8"]["value"], 2);
    // Columns without a total stay empty but keep the style of the total row.
    EXPECT_TRUE(c["C8"]["value"].is_null());
}

// With every field mapped and no repeated serial the facility is ready, and the column of unmapped
// fields says "None" rather than staying empty.
TEST(SummarySheet, ReadyFacilityIsGreen) {
    json ws = summary_of(rows_with_serials({{"North", "A1"}, {"North", "B2"}}), all_mapped(),
                         "Plant", "");
    const json& c = ws["cells"];
    EXPECT_EQ(c["C5"]["value"], "10 / 10");
    EXPECT_EQ(c["D5"]["value"], "None");
    EXPECT_EQ(c["F5"]["value"], "Ready");
    EXPECT_EQ(c["F5"]["font"], GREEN_FONT);
    EXPECT_EQ(c["F5"]["fill"], GREEN_FILL);
}

TEST(SummarySheet, MappingReferenceNamesEverySource) {
    // The map covers the unusual cases: one source feeding two fields, a low score of 40 that
    // still counts as mapped, an entry without a source, and "Stock Quantity", which is not a
    // master field.
    ColumnMap m{{"Physical Location", {"Area", 87}},
                {"Make", {"Vendor", 100}},
                {"OEM", {"Vendor", 40}},
                {"Serial Number", {std::nullopt, 0}},
                {"Stock Quantity", {"Qty", 100}}};
    SourceTable t({"Plant"});
    t.append_row(std::vector<std::string_view>{"North"});
    // The table has none of the mapped source columns, so the names in the reference can come only
    // from the map.
    OutputRows rows = build_output_rows(t, m, "Plant", {}, "", {});

    json with_column = summary_of(rows, m, "Plant", "");
    // One facility: the reference title on row 8, its header on 9, fields from 10.
    const json& c = with_column["cells"];
    EXPECT_EQ(c["A8"]["font"], font(10, true, "0D2B4E"));
    EXPECT_EQ(c["A8"]["align"], LEFT);
    EXPECT_EQ(c["A8"]["fill"], no_fill());
    for (char col : {'A', 'B', 'C'}) {
        EXPECT_EQ(c[ref(col, 9)]["font"], HDR_FONT);
        EXPECT_EQ(c[ref(col, 9)]["fill"], SUB_FILL);
        EXPECT_EQ(c[ref(col, 9)]["align"], CENTER);
    }
    EXPECT_EQ(c["B9"]["value"], "Mapped From Source");
    EXPECT_EQ(c["C9"]["value"], "Confidence");

    // The text for a field without a source; its confidence is a lone dash instead of "0%".
    const char* not_mapped = "\u2014 NOT MAPPED \u2014";
    const std::tuple<const char*, const char*, const char*> expected[] = {
        {"Asset", "Facility col: 'Plant'", "Manual / Auto"},
        {"Sample ID", "Auto-generated (sequential)", "Auto"},
        {"Physical Location", "Area", "87%"},
        {"Item Description", not_mapped, "\u2014"},
        {"Make", "Vendor", "100%"},
        {"Model / Version", not_mapped, "\u2014"},
        {"OEM", "Vendor", "40%"},
        {"Product Family", not_mapped, "\u2014"},
        {"Serial Number", not_mapped, "\u2014"},
        {"Exact OEM Part Number", not_mapped, "\u2014"}};
    // The ten fields run from row 10 to row 19.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const std::size_t row = 10 + i;
        const json& fill = band(static_cast<int>(row));
        auto [field, source, confidence] = expected[i];
        const json &a = c[ref('A', row)], &b = c[ref('B', row)], &cc = c[ref('C', row)];
        EXPECT_EQ(a["value"], field);
        EXPECT_EQ(a["font"], BODY_FONT);
        EXPECT_EQ(a["fill"], fill);
        EXPECT_EQ(a["align"], LEFT);
        EXPECT_EQ(b["value"], source) << field;
        EXPECT_EQ(b["align"], LEFT);
        EXPECT_EQ(b["border"], THIN);
        // Converted to a string so that the characters are compared; two char pointers would
        // compare addresses.
        const bool unmapped = std::string(source) == not_mapped;
        // Sample ID, at index 1, is generated rather than taken from a source, and has its own
        // grey italic font.
        const json expected_font = i == 1     ? font(9, false, "595959", true)
                                   : unmapped ? WARN_FONT
                                              : BODY_FONT;
        EXPECT_EQ(b["font"], expected_font) << field;
        // Only the source cell of an unmapped field turns red; the field name and the confidence
        // keep the banding.
        EXPECT_EQ(b["fill"], unmapped ? RED_FILL : fill) << field;
        EXPECT_EQ(cc["value"], confidence) << field;
        EXPECT_EQ(cc["font"], BODY_FONT);
        EXPECT_EQ(cc["fill"], fill);
        EXPECT_EQ(cc["align"], CENTER);
    }
    EXPECT_EQ(c["A10"]["fill"], WHITE_FILL);
    EXPECT_EQ(c["A11"]["fill"], ALT_FILL);
    EXPECT_EQ(with_column["max_row"], 19);  // "Stock Quantity" is not listed

    // Without a facility column the Asset line shows the single name that was given by hand.
    json manual = summary_of(rows, m, std::nullopt, "Plant A");
    EXPECT_EQ(manual["cells"]["B10"]["value"], "Manual: 'Plant A'");
}

TEST(GeneratedText, UsesLocalTimeAndEnglishMonthNames) {
    const char* old_tz = std::getenv("TZ");
    // Copied before setenv, which may invalidate the string that getenv returned. Later the old
    // pointer is only tested for null.
    std::string saved = old_tz ? old_tz : "";
    ::setenv("TZ", "XST-5:30", 1);  // 5 h 30 min ahead of UTC
    ::tzset();
    // 2024-03-07 22:45:10 UTC
    std::string text = workbook_detail::generated_text(1709851510);
    EXPECT_EQ(text, "Generated: 08 March 2024  04:15");
    // Going back 66 days from 8 March, day 68 of a leap year, gives day 2, 2 January. The time of
    // day stays the same because this zone has no daylight saving rule.
    EXPECT_EQ(workbook_detail::generated_text(1709851510 - 86400 * 66),
              "Generated: 02 January 2024  04:15");
    // The environment belongs to the whole process, so later tests would otherwise run in this
    // zone. A variable that was not set is removed again, since an empty TZ is not the same as
    // none.
    if (old_tz)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace kestrune
