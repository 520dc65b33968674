// The rules that decide which choices the wizard offers and the command line accepts.
#include "conversion/choices.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "matching/vocabulary.hpp"
#include "table_builder.hpp"

namespace kestrune {
namespace {

// The rows hold string_views into values, so the loop must take each v by reference; a copy would
// be gone at the end of its turn and leave the view dangling. The second column is filler and
// gives each row a cell that is not blank.
SourceTable facility_table(const std::vector<std::string>& values) {
    std::vector<std::vector<std::string_view>> rows;
    for (const std::string& v : values) rows.push_back({v, "ABB"});
    return testing::make_table({"Plant", "Make"}, rows);
}

struct ListingCase {
    std::string label;
    std::vector<std::string> values;
    std::vector<std::string> listed;
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.label; }

// Both ends are included: numbered("F", 1, 3) gives F1, F2, F3. A from above to gives an empty
// list.
std::vector<std::string> numbered(const char* prefix, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

// Takes a by value, so the caller's list is unchanged and the extended copy is returned.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class FacilityListing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(FacilityListing, DistinctAsStoredThenTrimmedFortyAtMost) {
    const ListingCase& c = GetParam();
    EXPECT_EQ(listed_facility_values(facility_table(c.values), "Plant"), c.listed);
}

// In the case with spaces, "North", "North " and " North" are three stored texts and the fourth
// value repeats the first, so trimming leaves three equal entries. In the last case two blanks
// come before F1 to F41: if they took places, the list would stop at F38 instead of F40. The bytes
// C2 A0 are a no-break space in UTF-8, which counts as blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacilityListing,
    ::testing::Values(
        ListingCase{"order_of_first_appearance", {"S", "N", "S", "E"}, {"S", "N", "E"}},
        // Distinct before trimming: "North " is its own stored text, listed trimmed.
        ListingCase{"spaces_around_make_a_second_row",
                    {"North", "North ", " North", "North"},
                    {"North", "North", "North"}},
        ListingCase{"blanks_are_not_listed", {"", "  ", "\t", "\xC2\xA0", "A"}, {"A"}},
        ListingCase{"only_blanks", {"", " "}, {}},
        ListingCase{"forty_listed_of_forty_five", numbered("F", 1, 45), numbered("F", 1, 40)},
        // Blanks do not use up a place among the forty.
        ListingCase{"blanks_take_no_place", concat({"", " "}, numbered("F", 1, 41)),
                    numbered("F", 1, 40)}));

// Rows are counted here, not distinct values: the two empty texts count twice, and with the
// spaces, the tab and the no-break space that makes 5. A column the table does not have gives 0,
// not an error and not the number of rows.
TEST(BlankFacilityRows, CountEveryRowBlankOnceTrimmed) {
    EXPECT_EQ(
        blank_facility_rows(facility_table({"", "  ", "\t", "\xC2\xA0", "A", "A", ""}), "Plant"),
        5u);
    EXPECT_EQ(blank_facility_rows(facility_table({"A", " B "}), "Plant"), 0u);
    EXPECT_EQ(blank_facility_rows(facility_table({""}), "Site"), 0u) << "no such column";
}

// Columns as texts, "" for none, as for the mapping above.
struct FacilityChoiceCase {
    // Also becomes part of the test's name through the lambda given to the suite, so it must be
    // unique among the cases and hold only letters, digits and underscores.
    std::string label;
    std::string proposed;
    int proposed_confidence;
    std::string chosen;
    std::string column;
    int confidence;
};

void PrintTo(const FacilityChoiceCase& c, std::ostream* os) { *os << c.label; }

std::optional<std::string> column_or_none(const std::string& column) {
    return column.empty() ? std::nullopt : std::optional<std::string>(column);
}

class FacilityChoice : public ::testing::TestWithParam<FacilityChoiceCase> {};

// With Description proposed at 53, choosing Description again keeps 53, choosing Werk gives 100,
// and choosing no column gives 0, whatever was proposed.
TEST_P(FacilityChoice, TheProposalKeepsItsConfidenceAnyOtherColumnGets100) {
    const FacilityChoiceCase& c = GetParam();
    const FacilityMatch proposed{column_or_none(c.proposed), c.proposed_confidence};
    EXPECT_EQ(facility_choice(proposed, column_or_none(c.chosen)),
              (FacilityMatch{column_or_none(c.column), c.confidence}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FacilityChoice,
    ::testing::Values(
        FacilityChoiceCase{"the_proposal", "Description", 53, "Description", "Description", 53},
        FacilityChoiceCase{"another_column", "Description", 53, "Werk", "Werk", 100},
        FacilityChoiceCase{"none", "Description", 53, "", "", 0},
        FacilityChoiceCase{"a_column_where_none_was_proposed", "", 0, "Werk", "Werk", 100},
        FacilityChoiceCase{"none_where_none_was_proposed", "", 0, "", "", 0}),
    [](const auto& info) { return info.param.label; });

// North is listed twice, as happens when stored texts differ only in the spaces around them, and
// yields a single key in the map.
TEST(FacilityNames, EveryListedValueStartsNamedAsItself) {
    EXPECT_EQ(default_facility_names({"North", "South", "North"}),
              (FacilityMap{{"North", "North"}, {"South", "South"}}));
    EXPECT_TRUE(default_facility_names({}).empty());
}

// Columns as texts, "" for none, so the table holds plain values.
struct HandCase {
    std::string label;
    std::string before;
    int before_confidence;
    std::string chosen;
    std::string after;
    int after_confidence;
};

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.label; }

// An empty column gives a default FieldMapping and the confidence is ignored, so a case that
// expects no mapping is compared with the default value.
FieldMapping mapping(const std::string& column, int confidence) {
    return column.empty() ? FieldMapping{} : FieldMapping{column, confidence};
}

class HandChoice : public ::testing::TestWithParam<HandCase> {};

// The confidence depends on whether the column stays the same, not on how high it was: the
// fallback at 40 remains 40 when Vendor is chosen again, and only a different column is raised to
// 100.
TEST_P(HandChoice, ProposedColumnKeepsItsConfidenceAnyOtherGets100) {
    const HandCase& c = GetParam();
    const std::optional<std::string> chosen =
        c.chosen.empty() ? std::nullopt : std::optional<std::string>(c.chosen);
    EXPECT_EQ(hand_choice(mapping(c.before, c.before_confidence), chosen),
              mapping(c.after, c.after_confidence));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandChoice,
    ::testing::Values(HandCase{"unchanged", "Vendor", 62, "Vendor", "Vendor", 62},
                      HandCase{"another_column", "Vendor", 62, "Brand", "Brand", 100},
                      HandCase{"chosen_where_none_was", "", 0, "Brand", "Brand", 100},
                      HandCase{"not_mapped", "Vendor", 62, "", "", 0},
                      HandCase{"oem_fallback_kept", "Vendor", 40, "Vendor", "Vendor", 40}));

TEST(CarryCandidates, LeaveOutMappedAndFacilityColumnsAndKeepSourceOrder) {
    const std::vector<std::string> columns = {"Plant", "Vendor", "Qty", "Notes", "Model", "Cost"};
    // Vendor serves two fields and must still be left out just once. Qty is mapped too, but only
    // to Stock Quantity, which does not take a column off the list.
    ColumnMap m = {{"Make", {"Vendor", 100}},
                   {"OEM", {"Vendor", 40}},
                   {"Model / Version", {"Model", 90}},
                   {"Stock Quantity", {"Qty", 80}}};
    EXPECT_EQ(carry_candidates(columns, m, std::string("Plant")),
              (std::vector<std::string>{"Qty", "Notes", "Cost"}));
    // Without a facility column, Plant is an ordinary unmapped column and is offered, in its
    // source position at the front.
    EXPECT_EQ(carry_candidates(columns, m, std::nullopt),
              (std::vector<std::string>{"Plant", "Qty", "Notes", "Cost"}));
    // Every candidate is offered, but only the column that Stock Quantity is mapped to starts out
    // ticked.
    EXPECT_TRUE(carried_by_default("Qty", m));
    EXPECT_FALSE(carried_by_default("Notes", m));

    // Stock Quantity on the facility column: the facility column is still not offered.
    m["Stock Quantity"] = {"Plant", 100};
    EXPECT_EQ(carry_candidates(columns, m, std::string("Plant")),
              (std::vector<std::string>{"Qty", "Notes", "Cost"}));
    // Stock Quantity is not a master field: its column stays offered, and ticked.
    m["Stock Quantity"] = {"Notes", 100};
    EXPECT_EQ(carry_candidates(columns, m, std::string("Plant")),
              (std::vector<std::string>{"Qty", "Notes", "Cost"}));
    EXPECT_TRUE(carried_by_default("Notes", m));
    // An entry that is present but empty counts as no mapping, so Qty does not become ticked
    // again.
    m["Stock Quantity"] = {};
    EXPECT_FALSE(carried_by_default("Qty", m));

    // A box ticked and its column then chosen for a field is still carried;
    // only the facility column never is.
    EXPECT_TRUE(can_be_carried("Vendor", std::string("Plant")));
    EXPECT_FALSE(can_be_carried("Plant", std::string("Plant")));
    EXPECT_TRUE(can_be_carried("Plant", std::nullopt));
}

// The map begins empty, so a field with no entry at all counts as unmapped. The list shrinks as
// fields are mapped, and the remaining ones keep their order.
TEST(CriticalFields, UnmappedOnesInTheirOrder) {
    ColumnMap m;
    EXPECT_EQ(unmapped_critical_fields(m),
              (std::vector<std::string_view>{"Make", "Model / Version", "Serial Number"}));
    m["Serial Number"] = {"S/N", 100};
    // OEM is not a critical field, so an empty entry for it must not add it to the list.
    m["OEM"] = {};
    EXPECT_EQ(unmapped_critical_fields(m),
              (std::vector<std::string_view>{"Make", "Model / Version"}));
    m["Make"] = {"Vendor", 100};
    m["Model / Version"] = {"Model", 100};
    EXPECT_TRUE(unmapped_critical_fields(m).empty());
}

TEST(ChoicesToRows, AreTheRowsOfTheSameChoicesGivenOneByOne) {
    const SourceTable t = testing::make_table({"Plant", "Vendor", "Qty"},
                                              {{" N ", "ABB", "3"}, {"S", "Siemens", "1"}});
    ConversionChoices c;
    c.col_map = {{"Make", {"Vendor", 100}}};
    c.fac_col = "Plant";
    // The key is the trimmed text: " N " in the first row is looked up as "N" and becomes "North".
    // "S" has no entry and keeps its own name.
    c.fac_map = {{"N", "North"}};
    c.keep_optional = {"Qty"};
    const OutputRows rows = build_output_rows(t, c);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.value(0, "Asset"), "North");
    EXPECT_EQ(rows.value(1, "Asset"), "S");
    EXPECT_EQ(rows.value(1, "Make"), "Siemens");
    EXPECT_EQ(rows.value(0, "Qty"), "3");

    // Without a facility column, single_facility names the asset. The renaming map is still filled
    // in, but the first row now gives "Plant A" and not "North".
    c.fac_col.reset();
    c.single_facility = "Plant A";
    EXPECT_EQ(build_output_rows(t, c).value(0, "Asset"), "Plant A");
}

}  // namespace
}  // namespace kestrune
