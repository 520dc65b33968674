/*
 * Checks column-name matching from the bottom up: one score, its rounding, the best score over a
 * synonym list, then whole header rows. Each table-driven group has a case struct, a PrintTo that
 * words its cases, an empty fixture and tables of cases, so a new example is usually one more row.
 * Scores are compared as exact doubles, so the expected arithmetic must keep its order of
 * operations. The spelling and register cases depend on the shared vocabulary, and a changed
 * synonym can move their expected numbers; the other groups bring their own texts.
 */
#include "matching/matcher.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "matching/escaped.hpp"
#include "matching/vocabulary.hpp"

namespace kestrune {
namespace {

// An unknown field records a failure without stopping the test, since FAIL cannot be used in a
// function that returns a value. The caller then goes on with an empty list.
std::span<const std::string_view> synonyms_of(std::string_view field) {
    for (const FieldSynonyms& entry : FIELD_SYNONYMS)
        if (entry.field == field) return entry.synonyms;
    ADD_FAILURE() << "no synonyms for " << field;
    return {};
}

// --- sim -------------------------------------------------------------------

// A column name against one synonym: M matching characters out of T, so the
// score must be exactly the double 2*M/T*100 (100 when T is 0).
struct ScoreCase {
    std::string column;
    std::string synonym;
    // Counted after normalisation, on one side only; the formula doubles it.
    int matches;
    // Length of both normalised texts together: "S/N" against "sn" gives 3 + 2 = 5.
    int total;
    // Written out by hand rather than computed, so that round_half_even is checked as well: 8 of
    // 22 is 72.7, hence 73.
    int rounded;
};

// Escaping matters here because the cases hold a line break and a dash outside ASCII: "Serial\nNo"
// prints as Serial\x0ANo.
void PrintTo(const ScoreCase& c, std::ostream* os) {
    *os << '"' << escaped(c.column) << "\" vs \"" << escaped(c.synonym) << '"';
}

class SimTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(SimTest, IsTwiceTheMatchesOverTheTotalTimes100) {
    const ScoreCase& c = GetParam();
    // The order of operations is part of the expectation. With M = 23 and T = 80, 46 / 80 * 100
    // gives 57.49999999999999, while 4600 / 80 would give 57.5. The zero case is split off to
    // avoid dividing 0 by 0.
    const double expected = c.total == 0 ? 100.0 : 2.0 * c.matches / c.total * 100.0;
    const double score = sim(c.column, c.synonym);
    EXPECT_EQ(score, expected);
    EXPECT_EQ(round_half_even(score), c.rounded);
}

// The totals show what normalisation keeps. "Serial No." against "serial no" totals 18, so the
// closing dot is dropped, but "S/N" against "sn" totals 5, so an inner slash counts. A doubled
// space counts too (19), and a line break matches a space. "Maint Plant" gives 2 * 5 / 16 * 100 =
// 62.5, a true half that goes to the even 62.
INSTANTIATE_TEST_SUITE_P(
    SingleScores, SimTest,
    ::testing::Values(
        ScoreCase{"Serial No.", "serial no", 9, 18, 100}, ScoreCase{"S/N", "s/n", 3, 6, 100},
        ScoreCase{"S/N", "sn", 2, 5, 80}, ScoreCase{"Serial No.", "serial number", 8, 22, 73},
        ScoreCase{"Serial  No", "serial no", 9, 19, 95},
        ScoreCase{"ManufSerialNo", "serialno", 8, 21, 76},
        ScoreCase{"Manufacturer", "oem manufacturer", 12, 28, 86},
        ScoreCase{"Maint Plant", "plant", 5, 16, 62}, ScoreCase{"Asset Class", "class", 5, 16, 62},
        ScoreCase{"Description", "location", 5, 19, 53},
        ScoreCase{"Work Description", "work center", 7, 27, 52}, ScoreCase{"###", "plant", 0, 5, 0},
        ScoreCase{"Serial\nNo", "serial no", 9, 18, 100},
        // Both empty after normalisation.
        ScoreCase{"#", "\xE2\x80\x94", 0, 0, 100}));

// The column name is the first text: the longest run is searched earliest in
// it, so swapping the texts changes what is found.
INSTANTIATE_TEST_SUITE_P(OrderOfTexts, SimTest,
                         ::testing::Values(ScoreCase{"Equipment No.", "model no", 4, 20, 40},
                                           ScoreCase{"model no", "Equipment No.", 5, 20, 50}));

TEST(SimTest, ConfidenceIsRoundedFromTheDoubleNotTheFraction) {
    // M = 23, T = 80: the fraction is 57.5 (which would round to 58), the double
    // 2*23/80*100 is just below it.
    const std::string shared = "abcdefghijklmnopqrstuvw";
    // Each text is 23 + 17 = 40 characters long, and the tails of 0s and 1s have nothing in
    // common, so only the shared start matches.
    const double score = sim(shared + std::string(17, '0'), shared + std::string(17, '1'));
    EXPECT_EQ(score, 57.49999999999999);
    EXPECT_EQ(round_half_even(score), 57);
}

// --- round_half_even -----------------------------------------------------------

struct RoundCase {
    double value;
    int rounded;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.value << " -> " << c.rounded; }

class RoundHalfEvenTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, RoundsAnExactHalfToTheEvenNeighbour) {
    EXPECT_EQ(round_half_even(GetParam().value), GetParam().rounded);
}

// Rounding halves up would fail at 62.5 and 0.5, rounding them down at 87.5, 1.5 and 99.5. The
// values just beside a half must go to the nearer side. The last one is 2 * 7 / 27 * 100, the
// score of "Work Description" against "work center".
INSTANTIATE_TEST_SUITE_P(Cases, RoundHalfEvenTest,
                         ::testing::Values(RoundCase{62.5, 62}, RoundCase{87.5, 88},
                                           RoundCase{0.5, 0}, RoundCase{1.5, 2},
                                           RoundCase{99.5, 100}, RoundCase{45.0, 45},
                                           RoundCase{100.0, 100}, RoundCase{0.0, 0},
                                           RoundCase{52.5000001, 53}, RoundCase{62.4999999, 62},
                                           RoundCase{51.851851851851848, 52}));

// --- best_score against the vocabulary ----------------------------------------------

struct VocabularyCase {
    std::string column;
    // Must be spelled exactly as in FIELD_SYNONYMS, or synonyms_of reports a failure.
    std::string field;
};

void PrintTo(const VocabularyCase& c, std::ostream* os) {
    *os << '"' << c.column << "\" for " << c.field;
}

class SynonymSpellingTest : public ::testing::TestWithParam<VocabularyCase> {};

// Exact equality holds for a full match because M is then half of T, so the quotient is exactly 1.
TEST_P(SynonymSpellingTest, ScoresFullMarks) {
    EXPECT_EQ(best_score(GetParam().column, synonyms_of(GetParam().field)), 100.0);
}

INSTANTIATE_TEST_SUITE_P(CaseAndPunctuation, SynonymSpellingTest,
                         ::testing::Values(VocabularyCase{"Serial No.", "Serial Number"},
                                           VocabularyCase{"S/N", "Serial Number"},
                                           VocabularyCase{"Model/Version", "Model / Version"},
                                           VocabularyCase{"MODEL/VERSION", "Model / Version"},
                                           VocabularyCase{"On-Hand", "Stock Quantity"},
                                           VocabularyCase{"Stock Quantity", "Stock Quantity"},
                                           VocabularyCase{"P/N", "Exact OEM Part Number"},
                                           VocabularyCase{"Location", "Physical Location"}));

TEST(BestScoreTest, IsTheHighestOverTheList) {
    const std::string_view synonyms[] = {"serial number", "serial no", "sn"};
    // The winner stands in the middle of the list here and last in the next check, so taking the
    // first or last score would not pass both.
    EXPECT_EQ(best_score("Serial No.", synonyms), 100.0);
    EXPECT_EQ(best_score("S/N", synonyms), 80.0);  // "sn" beats both longer ones
}

// --- match_columns and detect_facility_col -----------------------------------------

struct Proposal {
    std::string field;
    std::string column;
    // The rounded score; limits apply to the unrounded one.
    int confidence;
};

struct RegisterCase {
    std::string name;
    // Order matters: on equal scores the earlier header wins.
    std::vector<std::string> headers;
    std::vector<Proposal> mapped;  // every other matched field: no column, 0
    // Empty when no header reaches 52, and the confidence is then 0.
    std::optional<std::string> facility;
    int facility_confidence;
};

void PrintTo(const RegisterCase& c, std::ostream* os) { *os << c.name; }

// Both tests below run on each register, so a new case needs its field proposals and its facility
// result filled in.
class RegisterTest : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(RegisterTest, ProposesColumnsForAllNineFields) {
    const RegisterCase& c = GetParam();
    const ColumnMap map = match_columns(c.headers);
    // Together with the lookup of each field below, the equal size shows that the map holds no
    // extra fields.
    EXPECT_EQ(map.size(), MATCHED_FIELDS.size());
    for (std::string_view field : MATCHED_FIELDS) {
        // Stays at no column and 0 unless the case lists this field. A proposal is found by its
        // exact field name, so one for a name outside MATCHED_FIELDS is never compared.
        FieldMapping expected;
        for (const Proposal& p : c.mapped)
            if (p.field == field) expected = {p.column, p.confidence};
        // Must stop the test on failure, because the next lines dereference the result of find.
        ASSERT_TRUE(map.contains(field)) << field;
        EXPECT_EQ(map.find(field)->second, expected)
            << field << ": got " << map.find(field)->second.column.value_or("<none>") << " "
            << map.find(field)->second.confidence;
    }
}

TEST_P(RegisterTest, DetectsTheFacilityColumn) {
    const RegisterCase& c = GetParam();
    const FacilityMatch found = detect_facility_col(c.headers);
    EXPECT_EQ(found.column, c.facility);
    EXPECT_EQ(found.confidence, c.facility_confidence);
}

// One column may serve several fields. "Manufacturer" gives OEM 86 (2 * 12 / 28) when "Vendor" has
// taken Make, but only 40 when Make has the same column, and that 40 stands although it is below
// the field limit of 45. "Description" becomes the facility in the vendor register because 2 * 5 /
// 19 * 100 = 52.6 against "location" passes 52. The longer facility code has T = 51, so 2 * 13 /
// 51 * 100 = 50.98 falls short.
INSTANTIATE_TEST_SUITE_P(
    Examples, RegisterTest,
    ::testing::Values(
        RegisterCase{"plant register",
                     {"Plant", "Functional Location", "Description", "Manufacturer", "Model number",
                      "ManufSerialNo", "Material", "Qty"},
                     {{"Physical Location", "Functional Location", 100},
                      {"Item Description", "Description", 100},
                      {"Make", "Manufacturer", 100},
                      {"Model / Version", "Model number", 100},
                      {"OEM", "Manufacturer", 40},
                      {"Serial Number", "ManufSerialNo", 76},
                      {"Exact OEM Part Number", "Material", 70},
                      {"Stock Quantity", "Qty", 100}},
                     "Plant",
                     100},
        // Equal scores for "Make": the earlier column wins, OEM keeps its own.
        RegisterCase{"vendor before manufacturer",
                     {"Vendor", "Manufacturer", "Description", "Serial No."},
                     {{"Item Description", "Description", 100},
                      {"Make", "Vendor", 100},
                      {"OEM", "Manufacturer", 86},
                      {"Serial Number", "Serial No.", 100}},
                     "Description",
                     53},
        RegisterCase{"three facility names",
                     {"Site", "Plant", "Location", "Description"},
                     {{"Physical Location", "Location", 100},
                      {"Item Description", "Description", 100},
                      {"Product Family", "Site", 60},
                      {"Exact OEM Part Number", "Plant", 57}},
                     "Site",
                     100},
        RegisterCase{"location serves both",
                     {"Location", "Serial No."},
                     {{"Physical Location", "Location", 100}, {"Serial Number", "Serial No.", 100}},
                     "Location",
                     100},
        // M = 9, T = 40 against "serial no": exactly 45 is taken.
        RegisterCase{"field score of exactly 45",
                     {"Serial No 1998-2004 / 2005-2010"},
                     {{"Serial Number", "Serial No 1998-2004 / 2005-2010", 45}},
                     std::nullopt,
                     0},
        // One character longer: 43.9 against "serial no", refused.
        RegisterCase{
            "field score just below 45", {"Serial No. 1998-2004 / 2005-2010"}, {}, std::nullopt, 0},
        // M = 13, T = 50 against "facility code": exactly 52 is accepted.
        RegisterCase{"facility score of exactly 52",
                     {"Facility Code (2019-2024 // 2025-2030)"},
                     {},
                     "Facility Code (2019-2024 // 2025-2030)",
                     52},
        RegisterCase{"facility score just below 52",
                     {"Facility Code (2019-2024 /// 2025-2030)"},
                     {},
                     std::nullopt,
                     0},
        // 51.85 would round to 52 but is compared unrounded.
        RegisterCase{"work description",
                     {"Work Description"},
                     {{"Item Description", "Work Description", 85}},
                     std::nullopt,
                     0},
        RegisterCase{
            "maint plant",
            {"Maint Plant", "Description"},
            {{"Physical Location", "Maint Plant", 52}, {"Item Description", "Description", 100}},
            "Maint Plant",
            62},
        RegisterCase{"names without letters", {"###", "#", "\xE2\x80\x94"}, {}, std::nullopt, 0},
        RegisterCase{"no columns", {}, {}, std::nullopt, 0}));

}  // namespace
}  // namespace kestrune
