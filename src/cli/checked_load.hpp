#pragma once
// Loads a register export and applies the wizard's two acceptance checks.
#include <string>

#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"
#include "work_progress.hpp"

namespace kestrune::cli {

// The table of `path` read as `choices` say, or Refused with the wizard's
// message for a file that cannot be read, is empty or too narrow, or has a
// broken header row.
// `progress`, when given, counts the rows read.
SourceTable load_checked(const std::string& path, const ReadChoices& choices = {},
                         WorkProgress* progress = nullptr);

// The table of `path` as read, without the acceptance checks.
SourceTable load_unchecked(const std::string& path, const ReadChoices& choices = {},
                           WorkProgress* progress = nullptr);

// What the reading used beyond the defaults, one line each ("Sheet: 'Register'",
// "Header row: 4", "Encoding: Windows-1252"); nothing for the defaults.
std::string read_choices_text(const ReadChoices& choices);

}  // namespace kestrune::cli
