#pragma once
// A profile: one conversion's choices, kept so that next month's export of
// the same register is converted the same way, and what changed since then.
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/choices.hpp"
#include "matching/column_map.hpp"
#include "readers/source_table.hpp"

namespace kestrune {

// The JSON format this program writes and the newest it reads.
inline constexpr int PROFILE_FORMAT_VERSION = 1;

struct Profile {
    std::string saved_at;     // UTC, "2026-11-30T09:15:00Z"; empty when unknown
    std::string source_file;  // the register's file name, without its folder
    // Every column of the register when saved. A previous master does not
    // know them all: then only the columns it names, and columns_known false.
    std::vector<std::string> source_columns;
    bool columns_known = true;
    std::optional<std::string> fac_col;
    std::string single_facility;  // when there is no facility column
    FacilityMap facility_names;   // facility value -> asset name
    bool facility_names_known = true;
    // Matched field -> its column, or none for "(Not mapped)". A field without
    // an entry was not recorded (a previous master does not record Stock
    // Quantity) and keeps the proposal.
    std::map<std::string, std::optional<std::string>, std::less<>> mapping;
    std::vector<std::string> carried;
    // How the register was read: the sheet, the header row, a CSV file's
    // encoding. Files without this record (and previous masters) give the
    // defaults.
    ReadChoices read;
    bool from_master = false;
};

// The profile of a finished conversion of a register with `columns`, read
// from the file named `source_file` (the folder is dropped).
Profile make_profile(const ConversionChoices& choices, const std::vector<std::string>& columns,
                     const std::string& source_file, std::time_t saved_at);

// The profile as JSON text, and written to `path` atomically (never over
// `keep_intact`, the register being converted). Saving throws
// kestrune::Error naming the reason.
std::string profile_json(const Profile& profile);
void save_profile(const std::string& path, const Profile& profile,
                  const std::string& keep_intact = {});

// Reads a profile JSON file or a previous inventory master written by this
// program. Throws kestrune::Error whose text names the file and the problem.
Profile load_profile(const std::string& path);

// One difference between the profile and the register it is applied to.
enum class ProfileChangeKind {
    column_missing,          // `column` was in the register then and is not now
    column_new,              // `column` is in the register now and was not then
    facility_new,            // facility `value` is new: it keeps its own text
    facility_missing,        // facility `value`, named `asset`, is not in the register now
    carried_missing,         // carried `column` is not in the register now
    mapping_fallback,        // `field`'s saved `column` is gone: the proposal `proposed` is used
    facility_names_unknown,  // a previous master: facility names cannot be recovered
    sheet_missing,           // the saved sheet `value` is not in the file: the first is read
};

struct ProfileChange {
    ProfileChangeKind kind{};
    std::string
        column{};  // column_*, carried_missing, mapping_fallback (saved), facility_names_unknown
    std::string value{};                    // facility_new, facility_missing, sheet_missing
    std::string asset{};                    // facility_missing
    std::string field{};                    // mapping_fallback
    std::optional<std::string> proposed{};  // mapping_fallback: none when nothing is proposed
    bool operator==(const ProfileChange&) const = default;
};

// The kind as written in JSON, e.g. "column_missing".
std::string_view change_kind_name(ProfileChangeKind kind);

// One line for people, e.g. "Column 'Serial No' is gone: Serial Number now
// takes 'Serial #' (proposed)".
std::string change_text(const ProfileChange& change);

// A profile applied to a register: the choices, the differences (columns,
// mapping fallbacks, facility values, carried columns, in that order) and
// which choices came from the profile, for the wizard's markers.
struct AppliedProfile {
    ConversionChoices choices;
    std::vector<ProfileChange> changes;
    std::set<std::string, std::less<>> remembered_fields;      // mapping taken from the profile
    std::set<std::string, std::less<>> fallback_fields;        // saved column gone
    std::set<std::string, std::less<>> remembered_facilities;  // values named by the profile
    std::set<std::string, std::less<>> new_facilities;
    std::set<std::string, std::less<>> remembered_carried;
};

// Applies `profile` to `table`, whose columns the matcher proposed
// `proposed` and `facility` for. The choices' reading is the profile's. A column the profile knew is carried when
// the profile carried it; a column it never saw is carried by the default
// rule, as without a profile.
AppliedProfile apply_profile(const Profile& profile, const SourceTable& table,
                             const ColumnMap& proposed, const FacilityMatch& facility);

// Whether a register with `columns` is the one `profile` was saved from:
// at least 80% of the profile's columns are present and at least 80% of
// the register's columns were known to the profile.
bool is_same_register(const Profile& profile, const std::vector<std::string>& columns);

// The file name, in a folder of saved profiles, of the profile of a register
// with these columns: one per set of column names, whatever their order.
std::string profile_file_name(const std::vector<std::string>& columns);

// The saved profile in `folder` for a register with `columns`: the one saved
// for the same set of column names, else the latest saved of those that
// is_same_register accepts. Files that cannot be read as profiles are passed
// over; a folder that does not exist holds none.
std::optional<Profile> find_saved_profile(const std::string& folder,
                                          const std::vector<std::string>& columns);

}  // namespace kestrune
