#pragma once
// A profile on the command line: loaded or refused, and its differences from
// the register printed for people and written as JSON.
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "conversion/profile.hpp"

namespace kestrune::cli {

// The profile at `path`, or Refused with the message naming the file and the
// problem: a bad profile is never silently ignored.
Profile load_profile_or_refuse(const std::string& path);

// Puts first among the differences that the profile's sheet `lost_sheet`
// is not in the file (nothing when it is empty).
void note_lost_sheet(AppliedProfile& applied, const std::string& lost_sheet);

// "Profile: ..." and one line per difference, before the summary.
void print_profile_changes(std::ostream& out, const AppliedProfile& applied);

// {"applied": true, "changes": [{"kind": ..., names involved}, ...]}.
nlohmann::ordered_json profile_changes_json(const AppliedProfile& applied);

}  // namespace kestrune::cli
