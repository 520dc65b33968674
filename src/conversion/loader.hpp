#pragma once
// Reads a register export into a SourceTable. Whether it is accepted for
// conversion is conversion/load_checks.hpp.
#include <string>

#include "readers/source_table.hpp"

namespace kestrune {

// Reads `path`: as CSV when its name ends in ".csv" (any case), as a
// workbook otherwise. Throws kestrune::Error with a message for the user.
SourceTable read_source_table(const std::string& path);

}  // namespace kestrune
