#pragma once
// Loads a register export and applies the wizard's two acceptance checks.
#include <string>

#include "readers/read_choices.hpp"
#include "readers/read_table.hpp"
#include "readers/source_table.hpp"
#include "work_progress.hpp"

namespace kestrune::cli {

// `path` opened and judged once for listing its sheets and reading, or
// Refused with the wizard's message when it cannot be opened.
RegisterFile open_register(const std::string& path);

// The file's table read as `choices` say, or Refused with the wizard's
// message for a file that cannot be read, is empty or too narrow, or has a
// broken header row.
// `progress`, when given, counts the rows read.
SourceTable load_checked(RegisterFile& file, const ReadChoices& choices = {},
                         WorkProgress* progress = nullptr);

// The file's table as read, without the acceptance checks.
SourceTable load_unchecked(RegisterFile& file, const ReadChoices& choices = {},
                           WorkProgress* progress = nullptr);

// What the reading used beyond the defaults, one line each ("Sheet: 'Register'",
// "Header row: 4", "Encoding: Windows-1252"); nothing for the defaults.
std::string read_choices_text(const ReadChoices& choices);

}  // namespace kestrune::cli
