#pragma once
// Reads the first table of an OpenDocument spreadsheet (.ods), streaming its
// content.xml: repeated rows and columns, typed values (float, percentage,
// currency, date, time, boolean), text with its spaces, tabs and line breaks,
// merged-over cells as empty.
#include <cstdint>

#include "readers/io/zip_archive.hpp"
#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// `archive` must be an OpenDocument package. Throws kestrune::Error with a
// message for the user when it is no spreadsheet or a damaged one.
SourceTable read_ods(ZipArchive& archive, const ReadLimits& limits = {});

}  // namespace kestrune
