#pragma once
// Finding the sheet a user chose among a workbook's sheets, for every reader
// of a format with sheets alike.
#include <cstddef>
#include <string>
#include <vector>

#include "readers/read_choices.hpp"

namespace kestrune {

// A sheet's name quoted for a message as Excel quotes it in a reference:
// 'Register', 'Seamus O''Reilly' (a quote inside is doubled), so that where
// a name ends is never in doubt.
std::string quoted_sheet_name(const std::string& name);

// The sheets' names, quoted and joined for a message: 'Cover', 'Register'.
std::string sheet_names_text(const std::vector<SheetInfo>& sheets);

// The position of the sheet called `name` in `sheets`; 0 for an empty name
// (the first sheet, whatever it is). Throws kestrune::Error listing the
// sheets when there is none of that name (saying so when `sheets` is empty:
// a format without sheets), and when the sheet named is a chart, which holds
// no cells.
std::size_t chosen_sheet_index(const std::vector<SheetInfo>& sheets, const std::string& name);

}  // namespace kestrune
