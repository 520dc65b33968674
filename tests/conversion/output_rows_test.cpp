/*
 * Checks how a source table becomes master rows: which columns the result has, where each cell
 * comes from, and how rows are numbered. The tests build a small table, pass it to
 * build_output_rows with a mapping, a facility column, facility names and carried columns, and
 * read the result back by column name. A value can have several sources, so much of the file
 * settles which one wins: a carried column over a mapped one, a facility column over the single
 * name. The last test makes sure that the rows do not depend on the table once they are built.
 */
#include "conversion/output_rows.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "matching/vocabulary.hpp"
#include "table_builder.hpp"

namespace kestrune {
namespace {

using Rows = std::vector<std::vector<std::string_view>>;

using testing::make_table;

// Each field gets the same full score, since these tests turn on the column alone. A field without
// any column cannot be written this way and is set by hand where needed.
ColumnMap map_of(std::initializer_list<std::pair<std::string, std::string>> fields) {
    ColumnMap m;
    for (const auto& [field, column] : fields) m[field] = {column, 100};
    return m;
}

// Copies the cells into strings, so the list can be compared as a whole and does not depend on the
// rows.
std::vector<std::string> column_values(const OutputRows& rows, std::string_view name) {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < rows.size(); ++r) out.emplace_back(rows.value(r, name));
    return out;
}

using Texts = std::vector<std::string>;

// Trimming comes before the lookup, so "  North\t" finds North and becomes Site N. East is not in
// the map and passes through. Blank cells stay empty and do not take the single name, because the
// column exists. Only the ends are trimmed: the space inside "No rth" stays, and so it does not
// match North.
TEST(BuildOutputRows, FacilityTextIsTrimmedThenLookedUpOrPassedThrough) {
    // Tab, no-break space, line break and ideographic space are all white space.
    SourceTable t = make_table({"Plant", "Tag"}, {{"  North\t", "1"},
                                                  {"\u00a0East\n", "2"},
                                                  {"", "3"},
                                                  {"   ", "4"},
                                                  {"North", "5"},
                                                  {"\u3000No rth ", "6"}});
    FacilityMap fac_map{{"North", "Site N"}};
    OutputRows rows = build_output_rows(t, {}, "Plant", fac_map, "ignored", {});
    EXPECT_EQ(column_values(rows, "Asset"), (Texts{"Site N", "East", "", "", "Site N", "No rth"}));
}

TEST(BuildOutputRows, WithoutUsableFacilityColumnEveryRowGetsTheSingleName) {
    SourceTable t = make_table({"Plant", "Tag"}, {{"North", "1"}, {"", "2"}});
    // No facility column at all and a name that the table does not hold have to give the same
    // result; the values in Plant are then not used.
    for (const std::optional<std::string>& fac_col :
         {std::optional<std::string>{}, std::optional<std::string>{"Gone"}}) {
        OutputRows rows = build_output_rows(t, {}, fac_col, {{"North", "Site N"}}, "Plant A", {});
        EXPECT_EQ(column_values(rows, "Asset"), (Texts{"Plant A", "Plant A"}));
        rows = build_output_rows(t, {}, fac_col, {}, "", {});
        EXPECT_EQ(column_values(rows, "Asset"), (Texts{"", ""}));
    }
}

TEST(BuildOutputRows, MappedFieldsTakeTrimmedCellsOrEmptyText) {
    SourceTable t =
        make_table({"Vendor", "Desc", "S/N", "Area"},
                   {{" ABB ", "  ", "\t0042 ", "Hall 1"}, {"Siemens", "Pump", "", "Hall 2"}});
    ColumnMap m = map_of({{"Make", "Vendor"},
                          {"OEM", "Vendor"},  // two fields may share a column
                          {"Item Description", "Desc"},
                          {"Serial Number", "S/N"},
                          {"Physical Location", "Area"},
                          {"Product Family", "Not in this file"}});
    // Together with the column missing from the table and the part number that has no entry, this
    // makes three ways for a field to be without a source. Each gives empty text, not an error.
    m["Model / Version"] = {std::nullopt, 0};
    OutputRows rows = build_output_rows(t, m, "Area", {}, "", {});

    EXPECT_EQ(column_values(rows, "Make"), (Texts{"ABB", "Siemens"}));
    EXPECT_EQ(column_values(rows, "OEM"), (Texts{"ABB", "Siemens"}));
    EXPECT_EQ(column_values(rows, "Item Description"), (Texts{"", "Pump"}));
    // The serial stays text, so its leading zeros survive the trimming.
    EXPECT_EQ(column_values(rows, "Serial Number"), (Texts{"0042", ""}));
    // The facility column can also be a field's column.
    EXPECT_EQ(column_values(rows, "Physical Location"), (Texts{"Hall 1", "Hall 2"}));
    EXPECT_EQ(column_values(rows, "Asset"), (Texts{"Hall 1", "Hall 2"}));
    for (std::string_view empty : {"Product Family", "Model / Version", "Exact OEM Part Number"})
        EXPECT_EQ(column_values(rows, empty), (Texts{"", ""})) << empty;
}

// Carried columns follow the order of the request, not of the table: Notes comes before Qty. Make
// is already a master field and gets no second column, "Left over" is not in the table, and the
// repeated Notes is dropped. Asking for a column the rows do not have gives empty text.
TEST(BuildOutputRows, ColumnsAreMasterFieldsThenCarriedColumnsOfTheTable) {
    SourceTable t = make_table({"Qty", "Make", "Notes", "Vendor"}, {{"3", "x", "n", "v"}});
    OutputRows rows = build_output_rows(t, map_of({{"Make", "Vendor"}}), std::nullopt, {}, "P",
                                        {"Notes", "Make", "Left over", "Qty", "Notes"});
    Texts expected(MANDATORY_FIELDS.begin(), MANDATORY_FIELDS.end());
    expected.insert(expected.end(), {"Notes", "Qty"});
    EXPECT_EQ(rows.columns(), expected);
    EXPECT_EQ(rows.value(0, "Notes"), "n");
    EXPECT_EQ(rows.value(0, "Qty"), "3");
    EXPECT_EQ(rows.value(0, "Left over"), "");
    // "Stock Quantity" has no column of its own, mapped or not.
    OutputRows plain =
        build_output_rows(t, map_of({{"Stock Quantity", "Qty"}}), std::nullopt, {}, "P", {});
    EXPECT_EQ(plain.column_count(), MANDATORY_FIELDS.size());
}

// The carried value wins even when it is empty: the second row has a blank Make, not Siemens, and
// a blank Asset, not South. It is trimmed like a mapped cell, and Unit 7 replaces the looked-up
// Site N. Sample ID is the exception and keeps the row number instead of x and y.
TEST(BuildOutputRows, CarriedColumnNamedLikeAMasterFieldReplacesItsValue) {
    SourceTable t = make_table(
        {"Plant", "Vendor", "Make", "Asset", "Sample ID"},
        {{"North", "ABB", " Carried make ", " Unit 7 ", "x"}, {"South", "Siemens", "", "", "y"}});
    OutputRows rows = build_output_rows(t, map_of({{"Make", "Vendor"}}), "Plant",
                                        {{"North", "Site N"}}, "", {"Make", "Asset", "Sample ID"});
    EXPECT_EQ(rows.column_count(), MANDATORY_FIELDS.size());
    EXPECT_EQ(column_values(rows, "Make"), (Texts{"Carried make", ""}));
    EXPECT_EQ(column_values(rows, "Asset"), (Texts{"Unit 7", ""}));
    EXPECT_EQ(column_values(rows, "Sample ID"), (Texts{"1", "2"}));
}

// The second row is empty throughout and still counts, so B is numbered 3. Dropping it would shift
// the numbers below it.
TEST(BuildOutputRows, EveryDataRowIsKeptAndNumberedInFileOrder) {
    SourceTable t = make_table({"Plant", "Vendor"}, {{"A", "m"}, {"", ""}, {"B", ""}});
    OutputRows rows = build_output_rows(t, map_of({{"Make", "Vendor"}}), "Plant", {}, "", {});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(column_values(rows, "Sample ID"), (Texts{"1", "2", "3"}));
    // Takes an index from zero and gives the number from one.
    EXPECT_EQ(OutputRows::sample_id(2), 3u);
    EXPECT_EQ(column_values(rows, "Asset"), (Texts{"A", "", "B"}));
    EXPECT_EQ(column_values(rows, "Make"), (Texts{"m", "", ""}));

    OutputRows none = build_output_rows(make_table({"Plant"}, {}), {}, "Plant", {}, "", {});
    EXPECT_TRUE(none.empty());
}

TEST(BuildOutputRows, RowsOutliveTheirSourceTableAndNumberPastEachPowerOfTen) {
    // Declared outside the block so that it is read after the table is destroyed; rows that only
    // pointed into the table would fail here.
    std::optional<OutputRows> rows;
    {
        SourceTable t({"Plant", "Vendor"});
        for (std::size_t r = 0; r < 1001; ++r) {
            const std::string plant = "P" + std::to_string(r % 3), vendor = " v" + std::to_string(r);
            t.append_row(std::vector<std::string_view>{plant, vendor});
        }
        rows = build_output_rows(t, map_of({{"Make", "Vendor"}}), "Plant", {}, "", {});
        // Adds a row to the table after the build; the rows have to stay at 1001.
        t.push_cell("changed after");  // a change of the table is its own
        t.end_row();
    }
    ASSERT_EQ(rows->size(), 1001u);
    // The indexes lie on both sides of the points where the number gains a digit: index 8 gives 9,
    // index 9 gives 10, and index 999 gives 1000.
    for (std::size_t r : {0, 8, 9, 10, 98, 99, 100, 998, 999, 1000}) {
        EXPECT_EQ(rows->value(r, "Sample ID"), std::to_string(r + 1));
        EXPECT_EQ(rows->value(r, "Make"), "v" + std::to_string(r));
        EXPECT_EQ(rows->value(r, "Asset"), "P" + std::to_string(r % 3));
    }
}

}  // namespace
}  // namespace kestrune
