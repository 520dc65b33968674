#pragma once
// Reads the first worksheet of an Excel Binary Workbook (.xlsb): the zip
// package of .xlsx with its parts in BIFF12 records instead of XML.
#include <cstdint>

#include "conversion/source_table.hpp"
#include "conversion/table_limits.hpp"
#include "conversion/zip_archive.hpp"

namespace kestrune {

// `archive` must be an OOXML package whose workbook part is binary. Throws
// kestrune::Error with a message for the user when it is damaged.
SourceTable read_xlsb(ZipArchive& archive, std::uint64_t max_cells = MAX_TABLE_CELLS);

}  // namespace kestrune
