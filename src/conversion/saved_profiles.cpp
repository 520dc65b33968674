/*
 * Reads every profile in a folder, ranks them by fit to the loaded register, and renames, deletes
 * or compares them. Nothing is cached: each call works on the files as they are now, so a path
 * from an earlier listing goes stale once its file is renamed or deleted.
 */
#include "conversion/saved_profiles.hpp"

#include <algorithm>
#include <filesystem>

#include "conversion/export_history.hpp"
#include "error.hpp"

namespace kestrune {

namespace {

namespace fs = std::filesystem;

}  // namespace

std::vector<SavedProfile> list_saved_profiles(const std::string& folder,
                                              const std::vector<std::string>& columns) {
    std::vector<SavedProfile> out;
    const std::string own = profile_file_name(columns);
    std::error_code ec;
    // A folder that cannot be opened sets `ec` and gives an empty list; an error partway ends the
    // loop and keeps the profiles read so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() != ".json" || path.filename() == EXPORT_HISTORY_FILE) continue;
        SavedProfile saved;
        try {
            saved.profile = load_profile(path.string());
        } catch (const Error&) {
            continue;
        }
        saved.path = path.string();
        saved.name = path.stem().string();
        // The automatic ones are named as profile_file_name names them.
        const std::string file = path.filename().string();
        saved.automatic = file.starts_with("register-") && file.size() == own.size();
        for (const std::string& column : saved.profile.source_columns)
            saved.columns_present +=
                std::find(columns.begin(), columns.end(), column) != columns.end();
        out.push_back(std::move(saved));
    }
    // present / total compared as present_a * total_b against present_b * total_a.
    const auto total = [](const SavedProfile& s) {
        // At least 1, so a profile without columns ranks as a share of 0. With a total of 0 both
        // products would be 0, tying it with every other profile and breaking the ordering
        // std::sort needs.
        return std::max<std::size_t>(s.profile.source_columns.size(), 1);
    };
    std::sort(out.begin(), out.end(), [&](const SavedProfile& a, const SavedProfile& b) {
        const bool a_own = a.automatic && fs::path(a.path).filename() == own;
        const bool b_own = b.automatic && fs::path(b.path).filename() == own;
        if (a_own != b_own) return a_own;
        // Cross-multiplying avoids rounding: 8 of 10 against 3 of 4 compares 32 with 30, so the
        // first leads.
        if (a.columns_present * total(b) != b.columns_present * total(a))
            return a.columns_present * total(b) > b.columns_present * total(a);
        // Timestamps in the fixed UTC format sort as text in time order; an empty one comes last.
        if (a.profile.saved_at != b.profile.saved_at)
            return a.profile.saved_at > b.profile.saved_at;
        return a.name < b.name;
    });
    return out;
}

std::string rename_saved_profile(const std::string& path, const std::string& new_name) {
    if (new_name.empty() || new_name.find_first_of("/\\") != std::string::npos || new_name == "." ||
        new_name == "..")
        throw Error("A profile's name cannot be empty or hold \"/\" or \"\\\".");
    const fs::path target = fs::path(path).parent_path() / (new_name + ".json");
    std::error_code ec;
    // The equivalence test lets a profile keep its own name. The check comes before the rename
    // because fs::rename can replace an existing file.
    if (fs::exists(target, ec) && !fs::equivalent(target, path, ec))
        throw Error("A profile named \"" + new_name + "\" exists already.");
    fs::rename(path, target, ec);
    if (ec) throw Error("The profile could not be renamed: " + ec.message() + ".");
    return target.string();
}

void delete_saved_profile(const std::string& path) {
    std::error_code ec;
    // fs::remove returns false without setting `ec` when there was no file, hence the two
    // messages.
    if (!fs::remove(path, ec) || ec)
        throw Error("The profile could not be deleted: " +
                    (ec ? ec.message() : std::string("it is gone already")) + ".");
}

bool same_choices(const Profile& a, const Profile& b) {
    // The order of `carried` counts: the same columns in another order are a different choice.
    return a.fac_col == b.fac_col && a.single_facility == b.single_facility &&
           a.facility_names == b.facility_names && a.mapping == b.mapping &&
           a.carried == b.carried && a.read == b.read;
}

}  // namespace kestrune
