#pragma once
// Loads a register export and applies the wizard's two acceptance checks.
#include <string>

#include "readers/source_table.hpp"

namespace kestrune::cli {

// The table of `path`, or Refused with the wizard's message for a file that
// cannot be read, is empty or too narrow, or has a broken header row.
SourceTable load_checked(const std::string& path);

// The table of `path` as read, without the acceptance checks.
SourceTable load_unchecked(const std::string& path);

}  // namespace kestrune::cli
