#pragma once
// Reads tab-separated text saved under a workbook's name: SAP's "Text with
// tabs" and "Spreadsheet" downloads, Excel's "Unicode Text", web exports.
#include <cstdint>
#include <string>
#include <string_view>

#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// UTF-16 (little or big endian, by its byte-order mark) or UTF-8 text, one
// record a line, fields separated by tabs and quoted as in CSV. Throws
// kestrune::Error with a message for the user when the text cannot be
// decoded or its first line holds no tab.
SourceTable read_text_table(const std::string& path, const ReadLimits& limits = {},
                            std::size_t header_row = 1);

// UTF-16 text as UTF-8, without a byte-order mark: by default text that
// starts with one, else in the byte order `encoding` ("UTF-16LE") names.
// Throws kestrune::Error, naming the byte, when it is not valid UTF-16.
std::string utf16_to_utf8(std::string_view bytes, const char* encoding = "UTF-16");

}  // namespace kestrune
