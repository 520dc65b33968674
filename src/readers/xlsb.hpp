#pragma once
// Reads the first worksheet of an Excel Binary Workbook (.xlsb): the zip
// package of .xlsx with its parts in BIFF12 records instead of XML.
#include "readers/io/zip_archive.hpp"
#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// `archive` must be an OOXML package whose workbook part is binary. Throws
// kestrune::Error with a message for the user when it is damaged.
SourceTable read_xlsb(ZipArchive& archive, const ReadLimits& limits = {});

}  // namespace kestrune
