#pragma once
// Tables saved as CSV files that Excel opens as they are: UTF-8 with a
// byte-order mark, one header line, RFC 4180 quoting, CRLF line ends.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kestrune {

// A table of texts: its column titles and each row's text in each column.
// The wizard shows the same rows in its table dialogs, so what is saved is
// what was shown.
struct CsvRows {
    std::span<const std::string_view> columns;
    std::size_t size = 0;
    std::function<std::string(std::size_t row, std::size_t column)> cell;
};

// A field as the CSV file holds it: one beginning with "=", "+", "-", "@", a
// tab or a carriage return gets a leading "'", so that a register's text such
// as =HYPERLINK(...) or -1+1 opens in Excel as the text it is, never as a
// formula (the files carry a byte-order mark so that Excel opens them). The
// workbook needs none of this: its cells are written as text.
std::string neutralised_field(std::string_view field);

std::string csv_text(const CsvRows& rows);

// Saves csv_text(rows) to `path` in one step, as the workbook is saved:
// complete or not at all, never over `keep_intact` (the register, when
// given). Throws kestrune::Error saying why.
void save_csv(const std::string& path, const CsvRows& rows, const std::string& keep_intact = {});

}  // namespace kestrune
