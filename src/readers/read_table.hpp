#pragma once
// Reading a register export into a SourceTable: the readers' one door. The
// reader is chosen by the file's content (its name only tells CSV apart),
// and the table may grow only as far as the limits allow.
#include <string>

#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// Reads `path`: as CSV when its name ends in ".csv" (any case), as a
// workbook otherwise. Throws kestrune::Error with a message for the user
// when the file cannot be read or outgrows `limits`; never gives a partial
// table.
SourceTable read_table(const std::string& path, const ReadLimits& limits = {});

}  // namespace kestrune
