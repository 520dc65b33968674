#pragma once
// Our own CSV reader: UTF-8 (optional BOM), RFC 4180 quoting, any line ending.
#include <cstdint>
#include <string>
#include <string_view>

#include "error.hpp"
#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// A CSV file that is not valid UTF-8 and was read without another encoding:
// the user is shown the line so they can pick the encoding that reads it.
class NotUtf8Error : public Error {
  public:
    NotUtf8Error(std::size_t line, std::string line_bytes);
    std::size_t line() const { return line_; }
    // The offending line as it is in the file, without its line break.
    const std::string& line_bytes() const { return line_bytes_; }

  private:
    std::size_t line_;
    std::string line_bytes_;
};

// Reads the CSV file at `path` in the encoding `choices` names (UTF-8 when
// none), from its header row. Throws kestrune::Error with a message for the
// user; NotUtf8Error when the file, read as UTF-8, is not.
SourceTable read_csv_file(const std::string& path, const ReadLimits& limits = {},
                          const ReadChoices& choices = {});

// Reads CSV text. The record on file row `header_row` gives the names, each
// later one a data row; the records above are kept only in the table's first
// rows. Rows are numbered as a spreadsheet shows the file: each record is one
// row, and so is each blank line (which is no data row; the table's row
// numbers keep where the data rows stand). A blank chosen row holds no
// names: they come from the next record.
// Fields are separated by commas; only when the header line holds no comma
// but splits into two or more fields by semicolons (or else by tabs) is the
// text read with that separator.
// Lines holding nothing or only spaces and tabs (outside quotes) are skipped.
// Fields beyond the header's count are dropped when all are empty; otherwise
// the file is refused, naming the line. An empty input gives a table without
// columns.
SourceTable parse_csv(std::string_view text, const ReadLimits& limits = {},
                      std::size_t header_row = 1);

// Reads text whose fields are separated by `separator`, by the rules of
// parse_csv; with tabs, a line of tabs alone is a row of empty cells.
SourceTable parse_delimited(std::string_view text, char separator, const ReadLimits& limits = {},
                            std::size_t header_row = 1);

}  // namespace kestrune
