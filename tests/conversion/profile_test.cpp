// Profiles: saved and read back, applied to next month's register with every
// difference listed, read from a previous master, and refused when bad.
#include "conversion/profile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "error.hpp"
#include "matching/matcher.hpp"
#include "table_builder.hpp"
#include "temp_folder.hpp"
#include "workbook/inventory_writer.hpp"

namespace kestrune {
namespace {

using Kind = ProfileChangeKind;

}  // namespace

// GoogleTest finds PrintTo by argument-dependent lookup in the namespace of the argument's type,
// so this stands in kestrune itself and not in the unnamed namespace around it. Without it a
// failed comparison of changes would not show their text.
void PrintTo(const ProfileChange& c, std::ostream* os) { *os << change_text(c); }

namespace {

// The order counts: the rows of first_month() fill these headings by position, and the tests pass
// the same list to make_profile as the source columns.
const std::vector<std::string> FIRST_COLUMNS = {"Plant",     "Location", "Manufacturer", "Model",
                                                "Serial No", "Qty",      "Cost Center",  "Notes"};

// Each row has its own plant code, so the facility map needs two entries, P001 and P002.
SourceTable first_month() {
    return testing::make_table(FIRST_COLUMNS,
                               {{"P001", "Hall A", "Acme", "X1", "S1", "2", "CC1", "n"},
                                {"P002", "Hall B", "Beta", "V2", "S2", "1", "CC2", "n"}});
}

// The choices made by hand on the first month: two names, OEM left unmapped
// although nothing proposed it, Product Family taken from "Notes", the cost
// center carried and the quantity not.
ConversionChoices hand_choices(const SourceTable& table) {
    // Starts from the matcher's proposal and then overrides two fields, so the fields not touched
    // here still equal match_columns(). The tests rely on that when they compare a whole column
    // map after a profile has been applied.
    ConversionChoices c;
    c.col_map = match_columns(table.columns());
    c.col_map["Product Family"] = hand_choice(c.col_map["Product Family"], "Notes");
    // An empty mapping means "unmapped on purpose". make_profile() must keep it as an entry
    // without a column, or the choice could not be told from a field that was never seen.
    c.col_map["OEM"] = {};
    c.fac_col = "Plant";
    c.fac_confidence = 100;
    // The names differ from the codes on purpose: a remembered name reads "North Plant", while a
    // facility without one is named by its own code, so the tests can tell the two apart.
    c.fac_map = {{"P001", "North Plant"}, {"P002", "South Plant"}};
    // "Qty" stays out, so a later month can show that a known column that was not carried is not
    // added again.
    c.keep_optional = {"Cost Center"};
    return c;
}

// The start of a profile object, left open after a comma: the text appended to it must supply the
// other keys and the closing brace.
const char* const VALID_HEAD_FOR_READING =
    R"({"format_version": 1, "saved_at": "2025-11-30T09:15:00Z", "source_file": "r.csv", )";

// The path has folders in front so that the tests can see them dropped: source_file becomes
// "register.csv". The time is given as seconds since 1970 and comes out as UTC text, whatever the
// time zone of the machine.
Profile first_profile() {
    return make_profile(hand_choices(first_month()), FIRST_COLUMNS, "/exports/nov/register.csv",
                        1764494100);  // 2025-11-30 09:15:00 UTC
}

// Applies a profile the way a new register meets it: the matcher's mapping and the detected
// facility column of that same table go in as proposals, for use where the profile's own choice no
// longer fits.
AppliedProfile applied_to(const Profile& profile, const SourceTable& table) {
    return apply_profile(profile, table, match_columns(table.columns()),
                         detect_facility_col(table.columns()));
}

TEST(Profile, MadeFromTheChoicesSavedAndReadBackUnchanged) {
    const Profile p = first_profile();
    EXPECT_EQ(p.saved_at, "2025-11-30T09:15:00Z");
    EXPECT_EQ(p.source_file, "register.csv");
    // Nine counts the unmapped OEM too.
    EXPECT_EQ(p.mapping.size(), 9u);
    // at() throws on an absent key, so this shows that OEM is present and holds no column, and not
    // that it was left out.
    EXPECT_EQ(p.mapping.at("OEM"), std::nullopt);
    EXPECT_EQ(p.mapping.at("Product Family"), "Notes");
    EXPECT_EQ(p.mapping.at("Serial Number"), "Serial No");

    testing::TempFolder tmp;
    save_profile(tmp.file("p.json"), p);
    EXPECT_EQ(tmp.entries(), std::vector<std::string>{"p.json"});  // no temporary file left
    const Profile back = load_profile(tmp.file("p.json"));
    // Compared member by member so that a failure names the part that was lost; the comparison of
    // the two JSON texts at the end then covers whatever else profile_json() writes.
    EXPECT_EQ(back.saved_at, p.saved_at);
    EXPECT_EQ(back.source_file, p.source_file);
    EXPECT_EQ(back.source_columns, p.source_columns);
    EXPECT_EQ(back.fac_col, p.fac_col);
    EXPECT_EQ(back.facility_names, p.facility_names);
    EXPECT_EQ(back.mapping, p.mapping);
    EXPECT_EQ(back.carried, p.carried);
    EXPECT_FALSE(back.from_master);
    EXPECT_EQ(profile_json(back), profile_json(p));
}

// The reading is part of the choices: saved, read back, and absent from the
// files written before it was, which were read with the defaults.
TEST(Profile, KeepsHowTheRegisterWasRead) {
    ConversionChoices choices = hand_choices(first_month());
    // Sheet, header row and text encoding are all set, so the comparison after loading covers the
    // three together.
    choices.read = {"Register", 4, "Windows-1252"};
    const Profile p = make_profile(choices, FIRST_COLUMNS, "register.csv", 1764494100);
    testing::TempFolder tmp;
    save_profile(tmp.file("p.json"), p);
    EXPECT_EQ(load_profile(tmp.file("p.json")).read, choices.read);

    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before load_profile() reads it. The text has no "reading" key, and loading
    // must then give a default ReadChoices and not an error.
    std::ofstream(tmp.file("old.json")) << VALID_HEAD_FOR_READING
                                        << R"("source_columns": ["Plant"],
        "facility": {"column": "Plant", "names": {}}, "mapping": {}, "carried": []})";
    EXPECT_EQ(load_profile(tmp.file("old.json")).read, ReadChoices{});
}

TEST(Profile, TheSameRegisterAgainHasNoChangesAndEveryChoiceRemembered) {
    const SourceTable table = first_month();
    // The profile meets the very table it was made from, so any change listed here would be a
    // false alarm.
    const AppliedProfile a = applied_to(first_profile(), table);
    EXPECT_TRUE(a.changes.empty());
    const ConversionChoices expected = hand_choices(table);
    EXPECT_EQ(a.choices.col_map, expected.col_map);
    EXPECT_EQ(a.choices.fac_col, expected.fac_col);
    EXPECT_EQ(a.choices.fac_map, expected.fac_map);
    EXPECT_EQ(a.choices.keep_optional, expected.keep_optional);
    // All nine fields of the profile count as remembered, OEM among them: a field left unmapped by
    // hand is a remembered choice as well.
    EXPECT_EQ(a.remembered_fields.size(), 9u);
    EXPECT_EQ(a.remembered_facilities, (std::set<std::string, std::less<>>{"P001", "P002"}));
    EXPECT_TRUE(a.new_facilities.empty());
}

TEST(Profile, NextMonthKeepsWhatStillAppliesAndListsEveryDifference) {
    // "Serial No" became "Serial Number Text", "Owner" is new, "Cost Center"
    // (carried) is gone, P003 is new and P002 is gone.
    const SourceTable next =
        testing::make_table({"Plant", "Location", "Manufacturer", "Model", "Serial Number Text",
                             "Qty", "Notes", "Owner"},
                            {{"P001", "Hall A", "Acme", "X1", "S1", "2", "n", "Ann"},
                             {"P003", "Hall D", "Gamma", "F4", "S4", "3", "n", "Bob"}});
    // The vector comparison below fixes the order as well as the content: missing columns in the
    // profile's order, new columns in the table's order, then fields, facilities and carried
    // columns. "Cost Center" is listed twice, once as a missing column and once as a carried one,
    // because it was both.
    const AppliedProfile a = applied_to(first_profile(), next);
    const std::vector<ProfileChange> expected = {
        {.kind = Kind::column_missing, .column = "Serial No"},
        {.kind = Kind::column_missing, .column = "Cost Center"},
        {.kind = Kind::column_new, .column = "Serial Number Text"},
        {.kind = Kind::column_new, .column = "Owner"},
        {.kind = Kind::mapping_fallback,
         .column = "Serial No",
         .field = "Serial Number",
         .proposed = "Serial Number Text"},
        {.kind = Kind::facility_new, .value = "P003"},
        {.kind = Kind::facility_missing, .value = "P002", .asset = "South Plant"},
        {.kind = Kind::carried_missing, .column = "Cost Center"},
    };
    EXPECT_EQ(a.changes, expected);

    const ColumnMap proposed = match_columns(next.columns());
    // The whole FieldMapping is compared, so the field takes over the proposal's confidence
    // together with its column.
    EXPECT_EQ(a.choices.col_map.at("Serial Number"), proposed.at("Serial Number"));
    // A remembered column that still exists comes back with confidence 100, as after a choice by
    // hand. OEM stays unmapped even if the matcher has something to propose for it.
    EXPECT_EQ(a.choices.col_map.at("Product Family"), (FieldMapping{"Notes", 100}));
    EXPECT_EQ(a.choices.col_map.at("OEM"), FieldMapping{});
    // P001 keeps its name from the profile, P003 has none yet and is named by its code, and P002
    // leaves the map because no row uses it; its old name survives in the change entry.
    EXPECT_EQ(a.choices.fac_map, (FacilityMap{{"P001", "North Plant"}, {"P003", "P003"}}));
    EXPECT_EQ(a.fallback_fields, (std::set<std::string, std::less<>>{"Serial Number"}));
    // A field is either remembered or fallen back, so "Serial Number" must not be in both sets.
    EXPECT_FALSE(a.remembered_fields.contains("Serial Number"));
    EXPECT_EQ(a.new_facilities, (std::set<std::string, std::less<>>{"P003"}));
    // "Qty" was known and not carried; "Owner" is new and not the quantity.
    EXPECT_TRUE(a.choices.keep_optional.empty());
}

TEST(Profile, OneNameForEveryRowIsRememberedAndAGoneFacilityColumnFallsBack) {
    const SourceTable no_facility =
        testing::make_table({"Manufacturer", "Serial No"}, {{"Acme", "S1"}});
    // No facility column is set; the one name stands for all rows. Such a profile must not report
    // the absent facility column as a change.
    ConversionChoices single;
    single.col_map = match_columns(no_facility.columns());
    single.single_facility = "Site A";
    const AppliedProfile a =
        applied_to(make_profile(single, no_facility.columns(), "r.csv", 0), no_facility);
    EXPECT_TRUE(a.changes.empty());
    EXPECT_EQ(a.choices.fac_col, std::nullopt);
    EXPECT_EQ(a.choices.single_facility, "Site A");

    // The first month's facility column "Plant" is gone: "Site" is found instead.
    const SourceTable moved = testing::make_table(
        {"Site", "Manufacturer", "Model", "Serial No", "Location", "Qty", "Cost Center", "Notes"},
        {{"P001", "Acme", "X1", "S1", "A", "1", "C", "n"}});
    // The columns that remain stand in another order here, which by itself must not give a change;
    // "Cost Center" is still present, so no carried column is reported either.
    const AppliedProfile b = applied_to(first_profile(), moved);
    // The name for P001 in the profile belongs to the values of "Plant". Once another column gives
    // the facility, the code P001 may mean something else, so it is named by itself and not "North
    // Plant", and no single facility is listed as new or missing.
    ASSERT_EQ(b.choices.fac_col, "Site");
    EXPECT_EQ(b.choices.fac_map, (FacilityMap{{"P001", "P001"}}));
    // "Plant" also gave the Exact OEM Part Number, which falls back to the proposal.
    EXPECT_EQ(b.changes,
              (std::vector<ProfileChange>{
                  {.kind = Kind::column_missing, .column = "Plant"},
                  {.kind = Kind::column_new, .column = "Site"},
                  {.kind = Kind::mapping_fallback,
                   .column = "Plant",
                   .field = "Exact OEM Part Number",
                   .proposed = match_columns(moved.columns())["Exact OEM Part Number"].column},
                  {.kind = Kind::mapping_fallback,
                   .column = "Plant",
                   .field = "Asset",
                   .proposed = "Site"}}));
}

TEST(Profile, APreviousMasterGivesMappingFacilityColumnAndCarriedColumns) {
    const SourceTable table = first_month();
    const ConversionChoices c = hand_choices(table);
    testing::TempFolder tmp;
    const std::string master = tmp.file("inventory_master.xlsx");
    // Writes a real master from the same choices, so that what load_profile() reads out of the
    // workbook can be compared with them.
    write_inventory_master(master, build_output_rows(table, c), c.col_map, c.fac_col,
                           c.single_facility, c.keep_optional);

    // The same function takes a JSON profile and a master workbook; from_master tells afterwards
    // which of the two it was.
    const Profile p = load_profile(master);
    EXPECT_TRUE(p.from_master);
    // This flag keeps "no names known" apart from "no facilities". With it, applying the profile
    // gives one facility_names_unknown entry for the column and not a facility_new entry for each
    // of P001 and P002.
    EXPECT_FALSE(p.facility_names_known);
    EXPECT_EQ(p.fac_col, "Plant");
    EXPECT_EQ(p.carried, std::vector<std::string>{"Cost Center"});
    EXPECT_EQ(p.mapping.size(), 8u);  // Stock Quantity is not in the reference
    EXPECT_EQ(p.mapping.at("OEM"), std::nullopt);
    EXPECT_EQ(p.mapping.at("Product Family"), "Notes");

    const AppliedProfile a = applied_to(p, table);
    EXPECT_EQ(
        a.changes,
        (std::vector<ProfileChange>{{.kind = Kind::facility_names_unknown, .column = "Plant"}}));
    EXPECT_EQ(a.choices.fac_map, (FacilityMap{{"P001", "P001"}, {"P002", "P002"}}));
    // The profile says nothing about Stock Quantity, yet the maps are equal: the hand choices had
    // left that field at the matcher's proposal, which fills the gap again.
    EXPECT_EQ(a.choices.col_map, c.col_map);
    EXPECT_EQ(a.choices.keep_optional, c.keep_optional);
}

// The label is more than a name for the output: the test compares it to decide how to set the file
// up, so renaming "folder" or "pipe" here means changing the test too. For the two workbook
// labels, content is the path of an existing file and is not written anywhere.
struct BadCase {
    std::string label;
    std::string content;  // written to "bad.json"; empty for the special files
    std::string problem;  // after 'The profile "<path>" cannot be used: '
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class BadProfile : public ::testing::TestWithParam<BadCase> {};

// Sets up the file that the label asks for, loads it and compares the whole message, path
// included. For "missing" nothing is created, so the path leads nowhere.
TEST_P(BadProfile, IsRefusedNamingTheFileAndTheProblem) {
    const BadCase& c = GetParam();
    testing::TempFolder tmp;
    std::string path = tmp.file("bad.json");
    if (c.label == "folder") {
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    } else if (c.label == "missing") {
    } else if (c.label == "pipe") {
        // Opening a pipe for reading normally waits until something opens it for writing, and
        // nothing does here. The loader has to look at the kind of file first, or this case would
        // hang instead of fail.
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else if (c.label == "unreadable") {
        // Permission bits do not stop root, so the file would open and the expected message could
        // not appear.
        if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
        std::ofstream(path) << "{}";
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    } else if (c.label == "word document" || c.label == "register workbook") {
        // The expected message is built from path, so it names the workbook and not bad.json.
        path = c.content;
    } else {
        // Binary mode writes the bytes unchanged, which the byte positions in the expected
        // messages depend on.
        std::ofstream(path, std::ios::binary) << c.content;
    }
    try {
        load_profile(path);
        // Reached when load_profile() returns normally; without it, an accepted bad file would
        // pass the test in silence.
        FAIL() << "accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), "The profile \"" + path + "\" cannot be used: " + c.problem);
    }
}

// A std::string, so that + can join it to the literals below. It is 82 bytes long and stops after
// a comma, so the "cut short" case breaks at byte 83, one past the end; changing any text here can
// move that number.
const std::string VALID_HEAD =
    R"({"format_version": 1, "saved_at": "2025-11-30T09:15:00Z", "source_file": "r.csv", )";

// Each text is complete just up to the part that is wrong: "column not a text" has no facility or
// mapping, and still the message is about item 2 of the columns. The format version comes before
// the rest, so version 2 is refused as newer and not for its absent keys. Items count from 1, and
// header row 51 is the first one past the limit of 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadProfile,
    ::testing::Values(
        BadCase{"not JSON", "Plant,Make\nP1,ABB\n",
                "it is not JSON (the text breaks the JSON rules at byte 1), so it is neither a "
                "profile nor an inventory master."},
        BadCase{"cut short", VALID_HEAD,
                "it is not JSON (the text breaks the JSON rules at byte 83), so it is neither a "
                "profile nor an inventory master."},
        BadCase{"empty", "\n\n",
                "it is not JSON (the text breaks the JSON rules at byte 3), so it "
                "is neither a profile nor an inventory master."},
        BadCase{"a list", "[1, 2]", "it is JSON, but not a profile: it holds no object."},
        BadCase{"newer version", R"({"format_version": 2})",
                "it was written in profile format 2 by a newer version of this program; this "
                "version reads format 1. Update the program to use it."},
        BadCase{"no version", R"({"saved_at": "x"})", "\"format_version\" is missing."},
        BadCase{"number overflow", R"({"format_version": 1e999})",
                "it holds a number too large to read, so it is not a profile."},
        BadCase{"column not a text", VALID_HEAD + R"("source_columns": ["Plant", 7]})",
                "\"source_columns\" item 2 is not a text."},
        BadCase{"mapped column not a text",
                VALID_HEAD + R"("source_columns": [], "facility": {"column": null, "name": "A"},
                   "mapping": {"Make": 12}})",
                "\"mapping\" \u2192 \"Make\" is not a text."},
        BadCase{"unknown field",
                VALID_HEAD + R"("source_columns": [], "facility": {"column": null, "name": "A"},
                   "mapping": {"Colour": "Paint"}})",
                "\"mapping\" \u2192 \"Colour\" is not a field that can be mapped."},
        BadCase{"asset name not a text",
                VALID_HEAD + R"("source_columns": [], "facility": {"column": "Plant",
                   "names": {"P1": ["North"]}}})",
                "\"facility\" \u2192 \"names\" \u2192 \"P1\" is not a text."},
        BadCase{"facility name not a text",
                VALID_HEAD + R"("source_columns": [], "facility": {"column": null, "name": 3}})",
                "\"facility\" \u2192 \"name\" is not a text."},
        BadCase{"header row out of range",
                VALID_HEAD + R"("source_columns": [], "facility": {"column": null, "name": "A"},
                   "mapping": {}, "carried": [], "reading": {"header_row": 51}})",
                "\"reading\" \u2192 \"header_row\" is not a row from 1 to 50."},
        BadCase{"sheet not a text",
                VALID_HEAD + R"("source_columns": [], "facility": {"column": null, "name": "A"},
                   "mapping": {}, "carried": [], "reading": {"sheet": 2}})",
                "\"reading\" \u2192 \"sheet\" is not a text."},
        BadCase{"folder", "", "it is a folder, not a file."},
        BadCase{"missing", "", "there is no such file."},
        BadCase{"pipe", "", "it is not a regular file."},
        BadCase{"unreadable", "", "it cannot be opened. Permission denied."},
        BadCase{"word document", KESTRUNE_TEST_DATA "/document.xlsx",
                "it is a workbook, but not an inventory master written by this program: This file "
                "is an Office document but not an Excel workbook (perhaps a Word or PowerPoint "
                "file)."},
        BadCase{"register workbook", KESTRUNE_TEST_DATA "/types_source.xlsx",
                "it is a workbook, but not an inventory master written by this program: its first "
                "sheet does not begin with the ten master fields."}));

// A register of a hundred thousand plants: every name read back, in order.
TEST(ProfileFile, AHundredThousandFacilityNamesRoundTrip) {
    // Built by hand, without a table or choices, since just the file format is tested; the mapping
    // stays empty.
    Profile p;
    p.saved_at = "2025-11-30T09:15:00Z";
    p.source_file = "r.csv";
    p.source_columns = {"Plant"};
    p.fac_col = "Plant";
    // The number makes each key different, so no name overwrites another and the map really holds
    // 100,000 entries, from P0 to P99999.
    for (int i = 0; i < 100'000; ++i)
        p.facility_names["P" + std::to_string(i)] = "Plant " + std::to_string(i);
    testing::TempFolder tmp;
    save_profile(tmp.file("many.json"), p, "");
    const Profile back = load_profile(tmp.file("many.json"));
    EXPECT_EQ(back.facility_names, p.facility_names);
    EXPECT_EQ(profile_json(back), profile_json(p));
}

struct SameCase {
    std::string label;
    std::vector<std::string> columns;
    bool same;
};

void PrintTo(const SameCase& c, std::ostream* os) { *os << c.label; }

class SameRegister : public ::testing::TestWithParam<SameCase> {};

// The shared columns must make up at least 80% of the profile's columns and also of the new
// register's, whatever their order. The second share is what stops a much wider register from
// passing because it happens to contain all the old columns.
TEST_P(SameRegister, EightyPercentEachWay) {
    Profile p;
    p.source_columns = {"A", "B", "C", "D", "E"};
    EXPECT_EQ(is_same_register(p, GetParam().columns), GetParam().same);
}

// With one of five renamed, 4 of 5 is exactly 80% and still passes; with two it is 60%. One added
// column gives 5 of 6, about 83%, and two give 5 of 7, about 71%, although all the old columns are
// there. An empty list shares nothing and is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameRegister,
    ::testing::Values(SameCase{"the same set in another order", {"E", "D", "C", "B", "A"}, true},
                      SameCase{"one of five renamed", {"A", "B", "C", "D", "X"}, true},
                      SameCase{"two of five renamed", {"A", "B", "C", "X", "Y"}, false},
                      SameCase{"one added", {"A", "B", "C", "D", "E", "F"}, true},
                      SameCase{"two added", {"A", "B", "C", "D", "E", "F", "G"}, false},
                      SameCase{"nothing in common", {"X", "Y"}, false},
                      SameCase{"no columns", {}, false}));

}  // namespace
}  // namespace kestrune
