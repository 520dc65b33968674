#pragma once
// Reading a register export into a SourceTable: the readers' one door. The
// reader is chosen by the file's content (its name only tells CSV apart),
// and the table may grow only as far as the limits allow.
#include <string>
#include <vector>

#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// Reads `path`: as CSV when its name ends in ".csv" (any case), as a
// workbook otherwise. Throws kestrune::Error with a message for the user
// when the file cannot be read or outgrows `limits`; never gives a partial
// table.
SourceTable read_table(const std::string& path, const ReadLimits& limits = {});

// Reads `path` as `choices` say: the sheet named (the first when none), from
// the header row chosen, a CSV file in the encoding chosen. A sheet, header
// row or encoding that the file cannot have is refused with the valid ones.
SourceTable read_table(const std::string& path, const ReadChoices& choices,
                       const ReadLimits& limits = {});

// Whether `path` is read as CSV: its name ends in ".csv", any case.
bool is_csv_name(const std::string& path);

// The sheets of the workbook at `path`, in its order; empty for a format
// without sheets (CSV, tab-separated text, .xls). Throws kestrune::Error as
// reading does when the file cannot be opened.
std::vector<SheetInfo> list_sheets(const std::string& path, const ReadLimits& limits = {});

}  // namespace kestrune
