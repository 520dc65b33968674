#pragma once
// Reads a table of an HTML page: what web-based asset systems and
// SAP's "Spreadsheet" download write under an .xls name, and Excel opens.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"

namespace kestrune {

// Rows are <tr>, cells <td> or <th>; colspan and rowspan cover cells, which
// stay empty; entities are decoded; white space runs are one space and a cell
// is shown without leading or trailing ones, as in a browser; <br> is a line
// break. The page's declared character set is used, UTF-8 when it declares
// none. Nothing is ever fetched. Throws kestrune::Error with a message for the
// user when the page has no table or cannot be read.
// Reads the table `choices` names (the first when none) from its header row.
SourceTable read_html_table(const std::string& path, const ReadLimits& limits = {},
                            const ReadChoices& choices = {});

// The page's tables, which count as its sheets: "Table 1", "Table 2", ...
// in page order; a table inside a table's cell is part of that cell.
std::vector<SheetInfo> list_html_tables(const std::string& path);
std::string html_table_name(std::size_t number);

// The character set a page declares in its first bytes (a <meta> charset or
// an XML declaration's encoding), or empty.
std::string declared_charset(std::string_view head);

}  // namespace kestrune
