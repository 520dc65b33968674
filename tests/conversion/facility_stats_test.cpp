/*
 * Checks the figures drawn from finished output rows: row and duplicate counts per facility, how
 * much of the mapping is filled, and the summary texts made from both. Most rows come from
 * rows_of, which runs the real build_output_rows, so trimming and facility grouping are tested
 * together with the counting. The counts depend on the rows, the mapped and unmapped figures on
 * the ColumnMap alone, and a facility is ready only when both sides are in order. The
 * parameterized cases cover the mapping side; the Summarize tests join the two.
 */
#include "conversion/facility_stats.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "matching/vocabulary.hpp"

namespace kestrune {

// googletest finds this through the namespace of FacilityEntry, so it has to stay outside the
// unnamed namespace below.
void PrintTo(const FacilityEntry& e, std::ostream* os) {
    *os << "{'" << e.asset << "', count " << e.count << ", duplicates " << e.duplicates << "}";
}

namespace {

// Rows as build_output_rows makes them from (facility, serial) pairs.
OutputRows rows_of(std::vector<std::pair<std::string_view, std::string_view>> cells) {
    // Only the serial number is mapped, so the other mappable fields of these rows are empty. The
    // single facility name is empty too and plays no part, since the Plant column exists.
    SourceTable t({"Plant", "SN"});
    for (auto [plant, serial] : cells) t.append_row(std::vector<std::string_view>{plant, serial});
    ColumnMap m{{"Serial Number", {"SN", 100}}};
    return build_output_rows(t, m, "Plant", {}, "", {});
}

// Nine rows but two duplicates: a repeated serial counts once however often it recurs, so three A1
// add one and two B2 add one. The blank serials never match each other, and a1 differs from A1 by
// case. The map passed in is empty, so the serials are read from the rows, not through the
// mapping.
TEST(FacilityStats, DuplicatesCountDistinctRepeatedSerials) {
    OutputRows rows = rows_of({{"P", "A1"},
                               {"P", "A1"},
                               {"P", "A1"},
                               {"P", "B2"},
                               {"P", " B2\t"},  // trimmed when the rows are built
                               {"P", "C3"},
                               {"P", ""},
                               {"P", " "},
                               {"P", "a1"}});
    EXPECT_EQ(compute_facility_stats(rows, {}), (FacilityStats{{"P", 9, 2}}));
}

// Names are compared as they stand, so North, north and "No rth" are three facilities. Rows
// without a name form one group, where Z occurs twice and gives the one duplicate. South keeps
// first place although its second row comes later.
TEST(FacilityStats, GroupsByExactAssetNameInOrderOfFirstAppearance) {
    OutputRows rows = rows_of({{"South", "X"},
                               {"North", "X"},  // once in each facility: no duplicate
                               {"", "Z"},
                               {"north", "Y"},
                               {"South", "Q"},
                               {"", "Z"},
                               {"No rth", "Y"}});
    EXPECT_EQ(
        compute_facility_stats(rows, {}),
        (FacilityStats{
            {"South", 2, 0}, {"North", 1, 0}, {"", 2, 1}, {"north", 1, 0}, {"No rth", 1, 0}}));
}

// The table holds the same SN three times, but no column is mapped to the serial number, so the
// output field is blank and nothing repeats.
TEST(FacilityStats, NoSerialColumnMeansNoDuplicatesAndNoRowsMeansNoEntries) {
    SourceTable t({"SN"});
    for (int i = 0; i < 3; ++i) t.append_row(std::vector<std::string_view>{"same"});
    OutputRows rows = build_output_rows(t, {}, std::nullopt, {}, "Plant A", {});
    EXPECT_EQ(compute_facility_stats(rows, {}), (FacilityStats{{"Plant A", 3, 0}}));
    EXPECT_TRUE(compute_facility_stats(rows_of({}), {}).empty());
}

// One mapping and the figures expected of it. The flag for the stock quantity is separate because
// that field may be missing without changing a result.
struct SummaryCase {
    std::string name;
    std::vector<std::string_view> unmapped;  // fields left without a column
    bool stock_quantity_mapped;
    std::vector<std::string_view> expected_unmapped;
    std::string expected_text;
    int expected_mapped;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class SummaryValues : public testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryValues, FollowTheMappingAlone) {
    const SummaryCase& c = GetParam();
    ColumnMap m;
    // The steps build on each other: first each matched field gets a column, then the listed ones
    // keep an entry without a column, and last the stock quantity may lose its entry altogether.
    // Both forms have to count as unmapped.
    for (std::string_view field : MATCHED_FIELDS)
        m[std::string(field)] = {"Col " + std::string(field), 77};
    for (std::string_view field : c.unmapped) m[std::string(field)] = {std::nullopt, 0};
    if (!c.stock_quantity_mapped) m.erase(std::string(STOCK_QUANTITY));

    EXPECT_EQ(unmapped_mandatory_fields(m), c.expected_unmapped);
    EXPECT_EQ(unmapped_fields_text(m), c.expected_text);
    EXPECT_EQ(mapped_count(m), c.expected_mapped);
    EXPECT_EQ(mapped_count_text(m), std::to_string(c.expected_mapped) + " / 10");
    const bool complete = c.expected_unmapped.empty();
    // A complete mapping is ready only with zero duplicates; the single duplicate in the next
    // check blocks it whatever the mapping.
    EXPECT_EQ(is_ready(m, {"P", 5, 0}), complete);
    EXPECT_FALSE(is_ready(m, {"P", 5, 1}));
}

// The expected count is ten less the unmapped mandatory fields, so two unmapped give 8. With all
// eight mappable fields open, 2 remain: Asset and Sample ID, which need no mapping. The case name
// becomes part of the test name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryValues,
    testing::Values(
        SummaryCase{"AllMapped", {}, true, {}, "None", 10},
        SummaryCase{"AllMappedStockQuantityUnmapped", {}, false, {}, "None", 10},
        SummaryCase{"StockQuantityUnmappedDoesNotCount", {"Stock Quantity"}, true, {}, "None", 10},
        SummaryCase{"ListedInMasterOrder",
                    {"Product Family", "OEM"},
                    true,
                    {"OEM", "Product Family"},
                    "OEM, Product Family",
                    8},
        SummaryCase{"OneUnmapped", {"Serial Number"}, false, {"Serial Number"}, "Serial Number", 9},
        SummaryCase{"NothingMapped",
                    {MAPPABLE_FIELDS.begin(), MAPPABLE_FIELDS.end()},
                    false,
                    {MAPPABLE_FIELDS.begin(), MAPPABLE_FIELDS.end()},
                    "Physical Location, Item Description, Make, Model / Version, OEM, "
                    "Product Family, Serial Number, Exact OEM Part Number",
                    2}),
    [](const auto& info) { return info.param.name; });

TEST(SummaryValuesOfAnEmptyMap, CountMissingEntriesAsUnmapped) {
    EXPECT_EQ(unmapped_mandatory_fields({}).size(), MAPPABLE_FIELDS.size());
    // Two fields count without any entry; Make and OEM below bring this to 4, and the low score of
    // OEM does not matter.
    EXPECT_EQ(mapped_count({}), 2);
    // The "OEM" fallback shares the column of "Make" and counts as mapped.
    ColumnMap m{{"Make", {"Vendor", 100}}, {"OEM", {"Vendor", 40}}};
    EXPECT_EQ(mapped_count(m), 4);
}

// The texts every front end shows, from one set of rows and one mapping.
TEST(Summarize, FiguresLinesAndWarnings) {
    // N has three rows with A1 repeated, S has one row. The one mapped field and the two that need
    // no mapping give 3 / 10, so S is up for review even without a duplicate.
    const OutputRows rows = rows_of({{"N", "A1"}, {"S", "B2"}, {"N", "A1"}, {"N", "C3"}});
    ColumnMap m{{"Serial Number", {"SN", 100}}};
    const ConversionSummary partial = summarize(rows, m);
    EXPECT_EQ(partial.mapped, "3 / 10");
    EXPECT_EQ(partial.unmapped,
              "Physical Location, Item Description, Make, Model / Version, OEM, Product Family, "
              "Exact OEM Part Number");
    ASSERT_EQ(partial.facilities.size(), 2u);
    EXPECT_EQ(summary_line(partial, partial.facilities[0]),
              (SummaryLine{"N", "3", "3 / 10", partial.unmapped, "1", "Review"}));
    EXPECT_EQ(summary_line(partial, partial.facilities[1]),
              (SummaryLine{"S", "1", "3 / 10", partial.unmapped, "0", "Review"}));
    EXPECT_EQ(total_line(partial), (SummaryLine{"TOTAL", "4", "", "", "1", ""}));
    EXPECT_EQ(partial.unmapped_warning, "⚠  Unmapped fields: " + partial.unmapped +
                                            "  — these columns will be blank in the output.");
    EXPECT_EQ(partial.duplicate_warning,
              "⚠  1 duplicate serial number(s) detected. Review before uploading.");

    // Completes the mapping but keeps the same rows, so what changes comes from the map alone: S
    // turns ready, while N is still held back by its duplicate.
    for (std::string_view field : MAPPABLE_FIELDS) m[std::string(field)] = {"SN", 100};
    const ConversionSummary complete = summarize(rows, m);
    EXPECT_EQ(complete.unmapped, "None");
    EXPECT_EQ(complete.unmapped_warning, std::nullopt);
    EXPECT_FALSE(complete.facilities[0].ready);
    EXPECT_TRUE(complete.facilities[1].ready);
    EXPECT_EQ(summary_line(complete, complete.facilities[1]),
              (SummaryLine{"S", "1", "10 / 10", "None", "0", "Ready"}));
    // The sheet uses a longer wording than the "Review" of the summary line.
    EXPECT_EQ(sheet_status_text(true), "Ready");
    EXPECT_EQ(sheet_status_text(false), "Review Required");

    const ConversionSummary unique = summarize(rows_of({{"N", "A1"}, {"N", "B2"}}), m);
    EXPECT_EQ(unique.duplicate_warning, std::nullopt);
    EXPECT_EQ(summarize(rows_of({}), m).facilities.size(), 0u);
    EXPECT_EQ(total_line(summarize(rows_of({}), m)), (SummaryLine{"TOTAL", "0", "", "", "0", ""}));
}

// Rows without a facility value form a facility of their own, named so on
// screen and in the command line's table; its figures follow the same rules.
TEST(Summarize, TheRowsWithoutAFacilityValueAreLabelled) {
    ColumnMap m;
    for (std::string_view field : MAPPABLE_FIELDS) m[std::string(field)] = {"SN", 100};
    // The blank and the empty name are both trimmed to empty and meet in one facility, where B2
    // occurs twice. The B2 of N is counted apart and stays single, so N is ready.
    const ConversionSummary s =
        summarize(rows_of({{"N", "A1"}, {" ", "B2"}, {"", "B2"}, {"N", "B2"}}), m);
    ASSERT_EQ(s.facilities.size(), 2u);
    EXPECT_EQ(s.facilities[1].asset, "") << "the name itself stays empty";
    EXPECT_EQ(summary_line(s, s.facilities[1]),
              (SummaryLine{"(no facility)", "2", "10 / 10", "None", "1", "Review"}));
    EXPECT_EQ(summary_line(s, s.facilities[0]),
              (SummaryLine{"N", "2", "10 / 10", "None", "0", "Ready"}));
}

// Unlike the counts in the line about the last master, these are plain digits. The serials are
// blank, so 1234 rows bring no duplicates.
TEST(Summarize, CountsAboveAThousandHaveNoSeparators) {
    std::vector<std::pair<std::string_view, std::string_view>> cells(1234, {"N", ""});
    const ConversionSummary s = summarize(rows_of(cells), {});
    EXPECT_EQ(summary_line(s, s.facilities[0])[1], "1234");
    EXPECT_EQ(total_line(s)[1], "1234");
}

}  // namespace
}  // namespace kestrune
