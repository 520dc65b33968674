#pragma once
// Our own CSV reader: UTF-8 (optional BOM), RFC 4180 quoting, any line ending.
#include <cstdint>
#include <string>
#include <string_view>

#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// Reads the CSV file at `path`. Throws kestrune::Error with a message for the user.
SourceTable read_csv_file(const std::string& path, const ReadLimits& limits = {});

// Reads CSV text. The first record gives the names, each later one a data row.
// Fields are separated by commas; only when the header line holds no comma
// but splits into two or more fields by semicolons (or else by tabs) is the
// text read with that separator.
// Lines holding nothing or only spaces and tabs (outside quotes) are skipped.
// Fields beyond the header's count are dropped when all are empty; otherwise
// the file is refused, naming the line. An empty input gives a table without
// columns.
SourceTable parse_csv(std::string_view text, const ReadLimits& limits = {});

// Reads text whose fields are separated by `separator`, by the rules of
// parse_csv; with tabs, a line of tabs alone is a row of empty cells.
SourceTable parse_delimited(std::string_view text, char separator, const ReadLimits& limits = {});

}  // namespace kestrune
