#pragma once
// Reads a register export into a SourceTable. Whether it is accepted for
// conversion is conversion/load_checks.hpp.
#include <string>

#include "readers/read_choices.hpp"
#include "readers/read_table.hpp"
#include "readers/source_table.hpp"
#include "work_progress.hpp"

namespace kestrune {

// Reads `path`: as CSV when its name ends in ".csv" (any case), as a
// workbook otherwise, as `choices` say (by default the first sheet from row
// 1, a CSV file as UTF-8). Throws kestrune::Error with a message for the user.
// `progress`, when given, counts the rows read (with their total where the
// reader can tell it) and stops the read with Cancelled when cancelled.
SourceTable read_source_table(const std::string& path, const ReadChoices& choices = {},
                              WorkProgress* progress = nullptr);

// The same from a file opened already (whose sheets may have been listed).
SourceTable read_source_table(RegisterFile& file, const ReadChoices& choices = {},
                              WorkProgress* progress = nullptr);

}  // namespace kestrune
