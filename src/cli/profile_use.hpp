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

// "Profile: ..." and one line per difference, before the summary.
void print_profile_changes(std::ostream& out, const AppliedProfile& applied);

// {"applied": true, "changes": [{"kind": ..., names involved}, ...]}.
nlohmann::ordered_json profile_changes_json(const AppliedProfile& applied);

}  // namespace kestrune::cli
