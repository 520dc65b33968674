#pragma once
// Texts and numbers as the workbook's XML parts hold them. Internal to the
// workbook module. Everything appends to a caller's buffer, so writing a
// cell allocates nothing once the buffer has grown to its working size.
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune::workbook_detail {

// `value` as a number in XML: a whole number below 10^15 in plain digits
// (100000), any other in the shortest form that reads back the same (0.5).
void append_number(std::string& out, double value);
void append_number(std::string& out, std::size_t value);

// `text` with &, <, > and " escaped, for our own names in attributes and
// element text (sheet names, part names).
void append_escaped(std::string& out, std::string_view text);

// A cell's text as Excel stores it in <t>: &, < and > escaped; the characters
// XML 1.0 cannot hold (control characters, U+FFFE, U+FFFF) and the carriage
// return (which XML readers turn into a line feed) written as "_xHHHH_"; and
// a literal "_xHHHH_" kept literal by escaping its underscore ("_x005F_").
// Returns false, leaving `out` partly appended, when `text` is not valid UTF-8.
bool append_cell_text(std::string& out, std::string_view text);

// True when `text` begins or ends with white space, which a reader keeps
// only under xml:space="preserve".
bool needs_space_preserved(std::string_view text);

// The length of `text` as Excel counts a cell's characters: in UTF-16 code
// units, so a character beyond U+FFFF counts twice. `text` is UTF-8.
std::size_t excel_length(std::string_view text);

}  // namespace kestrune::workbook_detail
