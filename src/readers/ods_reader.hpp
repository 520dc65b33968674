#pragma once
// Reads a table of an OpenDocument spreadsheet (.ods), streaming its
// content.xml: repeated rows and columns, typed values (float, percentage,
// currency, date, time, boolean), text with its spaces, tabs and line breaks,
// merged-over cells as empty.
#include <cstdint>
#include <vector>

#include "readers/io/zip_archive.hpp"
#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// `archive` must be an OpenDocument package. Throws kestrune::Error with a
// message for the user when it is no spreadsheet or a damaged one.
// Reads the table `choices` names (the first when none) from its header row.
SourceTable read_ods(ZipArchive& archive, const ReadLimits& limits = {},
                     const ReadChoices& choices = {});

// The spreadsheet's tables (its sheets) in order, hidden ones included.
std::vector<SheetInfo> list_ods_sheets(ZipArchive& archive);

}  // namespace kestrune
