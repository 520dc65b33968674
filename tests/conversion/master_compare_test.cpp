#include "conversion/master_compare.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "matching/vocabulary.hpp"

namespace kestrune {

void PrintTo(const MasterRow& r, std::ostream* os) {
    *os << (r.key == PairKey::serial ? "serial" : "location") << " row " << r.row;
}

namespace {

// Asset, Physical Location, Make, Model / Version, Serial Number.
using Row = std::vector<std::string_view>;

// An Inventory table: the ten master fields, the other fields empty and
// Sample ID numbered, plus the carried columns `extra` filled from the
// cells after the fifth.
SourceTable inventory(const std::vector<Row>& rows, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> columns(MANDATORY_FIELDS.begin(), MANDATORY_FIELDS.end());
    columns.insert(columns.end(), extra.begin(), extra.end());
    SourceTable t(columns);
    std::vector<std::string> sample_ids;
    for (std::size_t i = 0; i < rows.size(); ++i) sample_ids.push_back(std::to_string(i + 1));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        std::vector<std::string_view> cells = {r[0], sample_ids[i], r[1], "", r[2], r[3], "",
                                               "",   r[4],          ""};
        cells.insert(cells.end(), r.begin() + 5, r.end());
        t.append_row(cells);
    }
    return t;
}

struct PairingCase {
    std::string label;
    std::vector<Row> old_rows;
    std::vector<Row> new_rows;
    std::vector<MasterRow> added;
    std::vector<MasterRow> removed;
    std::vector<ChangedRow> changed;
    std::vector<UnpairedGroup> unpaired;
    std::size_t unchanged;
};

void PrintTo(const PairingCase& c, std::ostream* os) { *os << c.label; }

class PairingTest : public ::testing::TestWithParam<PairingCase> {};

TEST_P(PairingTest, PairsByTheRuleAndNeverGuesses) {
    const PairingCase& c = GetParam();
    const MasterComparison result = compare_masters(inventory(c.old_rows), inventory(c.new_rows));
    EXPECT_EQ(result.added, c.added);
    EXPECT_EQ(result.removed, c.removed);
    EXPECT_EQ(result.changed, c.changed);
    EXPECT_EQ(result.unpaired, c.unpaired);
    EXPECT_EQ(result.unchanged, c.unchanged);
}

constexpr auto SERIAL = PairKey::serial;
constexpr auto LOCATION = PairKey::location;

INSTANTIATE_TEST_SUITE_P(
    Cases, PairingTest,
    ::testing::Values(
        // A row inserted on top renumbers every row below; nothing else changes.
        PairingCase{"row_inserted_above",
                    {{"P", "L1", "Acme", "M1", "S1"}, {"P", "L2", "Acme", "M1", "S2"}},
                    {{"P", "L0", "Acme", "M9", "S0"},
                     {"P", "L1", "Acme", "M1", "S1"},
                     {"P", "L2", "Acme", "M1", "S2"}},
                    {{SERIAL, 0}},
                    {},
                    {},
                    {},
                    2},
        // The serial identifies the row, whatever else changed.
        PairingCase{"serial_pairs_across_every_other_field",
                    {{"P", "L1", "Acme", "M1", "S1"}},
                    {{"P", "L7", "Volta", "M2", "S1"}},
                    {},
                    {},
                    {{SERIAL,
                      0,
                      0,
                      {{"Physical Location", "L1", "L7"},
                       {"Make", "Acme", "Volta"},
                       {"Model / Version", "M1", "M2"}}}},
                    {},
                    0},
        // A changed serial is another row: removed and added, never guessed.
        PairingCase{"changed_serial_is_removed_and_added",
                    {{"P", "L1", "Acme", "M1", "S1"}},
                    {{"P", "L1", "Acme", "M1", "S9"}},
                    {{SERIAL, 0}},
                    {{SERIAL, 0}},
                    {},
                    {},
                    0},
        // Serials count within an asset: the same serial in two assets is two keys,
        // so a row that moved to another asset is removed from one, added to the other.
        PairingCase{"serial_key_is_per_asset",
                    {{"P", "L1", "Acme", "M1", "S1"}, {"Q", "L1", "Acme", "M1", "S1"}},
                    {{"Q", "L1", "Acme", "M1", "S1"}, {"R", "L1", "Acme", "M1", "S1"}},
                    {{SERIAL, 1}},
                    {{SERIAL, 0}},
                    {},
                    {},
                    1},
        // Without a serial, one row on each side per location key pairs.
        PairingCase{"blank_serials_pair_by_location",
                    {{"P", "L1", "Acme", "M1", ""}, {"P", "L2", "Acme", "M1", ""}},
                    {{"P", "L2", "Acme", "M1", "S5"}, {"P", "L1", "Acme", "M1", ""}},
                    {{SERIAL, 0}},
                    {{LOCATION, 1}},
                    {},
                    {},
                    1},
        // A serial held twice, in either master, is no key; the rows fall back to
        // their location, and where that is shared too they stay unpaired.
        PairingCase{"duplicated_serial_makes_the_pairing_ambiguous",
                    {{"P", "L1", "Acme", "M1", "S1"},
                     {"P", "L1", "Acme", "M1", "S1"},
                     {"P", "L3", "Acme", "M1", "S3"}},
                    {{"P", "L1", "Acme", "M1", "S1"},
                     {"P", "L3", "Acme", "M1", "S3"},
                     {"P", "L3", "Acme", "M1", "S3"}},
                    {},
                    {},
                    {},
                    {{{0, 1}, {0}}, {{2}, {1, 2}}},
                    0},
        // Unkeyed rows whose location appears on one side only are plainly added
        // or removed, however many there are.
        PairingCase{"one_sided_location_groups",
                    {{"P", "L1", "Acme", "M1", ""}, {"P", "L1", "Acme", "M1", ""}},
                    {{"P", "L2", "Acme", "M1", "X"}, {"P", "L2", "Acme", "M1", "X"}},
                    {{LOCATION, 0}, {LOCATION, 1}},
                    {{LOCATION, 0}, {LOCATION, 1}},
                    {},
                    {},
                    0}));

TEST(MasterCompare, ComparesTheColumnsBothHoldButNotTheRowNumber) {
    const SourceTable old_master = inventory(
        {{"P", "L1", "Acme", "M1", "S1", "5", "a"}, {"P", "L2", "Acme", "M1", "S2", "1", "b"}},
        {"Qty", "Remarks"});
    const SourceTable new_master = inventory(
        {{"P", "L2", "Acme", "M1", "S2", "CC1", "3"}, {"P", "L1", "Acme", "M1", "S1", "CC2", "5"}},
        {"Cost Center", "Qty"});
    const MasterComparison result = compare_masters(old_master, new_master);
    std::vector<std::string> expected_fields(MANDATORY_FIELDS.begin(), MANDATORY_FIELDS.end());
    std::erase(expected_fields, "Sample ID");
    expected_fields.push_back("Qty");
    EXPECT_EQ(result.compared_fields, expected_fields);
    // Both rows moved and so changed Sample ID; only the quantity of S2 changed.
    EXPECT_EQ(result.changed, (std::vector<ChangedRow>{{SERIAL, 1, 0, {{"Qty", "1", "3"}}}}));
    EXPECT_EQ(result.unchanged, 1u);
}

TEST(MasterCompare, CountsPerFacilityNewOrderFirst) {
    const MasterComparison result = compare_masters(inventory({{"Gone", "L", "A", "M", "G1"},
                                                               {"North", "L", "A", "M", "N1"},
                                                               {"North", "L", "A", "M", "N2"},
                                                               {"South", "X", "A", "M", ""},
                                                               {"South", "X", "A", "M", ""}}),
                                                    inventory({{"South", "X", "A", "M", ""},
                                                               {"North", "L", "A", "M", "N1"},
                                                               {"North", "L9", "A", "M", "N2"},
                                                               {"North", "L", "A", "M", "N3"}}));
    EXPECT_EQ(result.facilities, (std::vector<FacilityChanges>{{"South", 0, 0, 0, 0, 2, 1},
                                                               {"North", 1, 0, 1, 1, 0, 0},
                                                               {"Gone", 0, 1, 0, 0, 0, 0}}));
}

}  // namespace
}  // namespace kestrune
