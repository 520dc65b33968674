#pragma once
// The profiles kept in one folder, as the wizard lists them: which register
// each came from, when, and how well it fits the register loaded now.
#include <cstddef>
#include <string>
#include <vector>

#include "conversion/profile.hpp"

namespace kestrune {

struct SavedProfile {
    std::string path;
    std::string name;  // the file name without ".json"
    // Saved by an export for one set of columns (profile_file_name), not
    // under a name the user gave it.
    bool automatic = false;
    Profile profile;
    std::size_t columns_present = 0;  // of the profile's columns, in the loaded register
};

// Every profile in `folder` that can be read, the best fit to a register
// with `columns` first: the automatic profile of exactly these columns, then
// by the share of the profile's columns present, then the latest saved.
// Files that are no profiles are passed over.
std::vector<SavedProfile> list_saved_profiles(const std::string& folder,
                                              const std::vector<std::string>& columns);

// Renames the profile at `path` to `new_name` in its folder; returns the new
// path. Throws kestrune::Error when the name is empty, holds a folder
// separator, or is taken.
std::string rename_saved_profile(const std::string& path, const std::string& new_name);

// Removes the profile at `path`; throws kestrune::Error naming the reason.
void delete_saved_profile(const std::string& path);

// Whether two profiles make the same choices, whenever and from whichever
// file they were saved.
bool same_choices(const Profile& a, const Profile& b);

}  // namespace kestrune
