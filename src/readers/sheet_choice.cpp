/*
 * Turns the sheet name a user gave into a position in the workbook's list, and builds the quoted
 * names that its error messages show. An empty name is answered before the list is looked at, so
 * it yields 0 even when there are no sheets.
 */
#include "readers/sheet_choice.hpp"

#include "error.hpp"

namespace kestrune {

std::string quoted_sheet_name(const std::string& name) {
    std::string out = "'";
    for (char c : name) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::string sheet_names_text(const std::vector<SheetInfo>& sheets) {
    std::string out;
    for (const SheetInfo& sheet : sheets)
        out += (out.empty() ? "" : ", ") + quoted_sheet_name(sheet.name);
    return out;
}

std::size_t chosen_sheet_index(const std::vector<SheetInfo>& sheets, const std::string& name) {
    if (name.empty()) return 0;
    if (sheets.empty())
        throw Error("This file has no sheets to choose from, so there is no sheet called " +
                    quoted_sheet_name(name) + ".");
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // Names must match byte for byte, letter case included; of two sheets with the same name
        // the first decides.
        if (sheets[i].name != name) continue;
        if (sheets[i].kind == SheetKind::chart)
            throw Error("The sheet " + quoted_sheet_name(name) +
                        " is a chart, not a table of cells. Choose one of the worksheets.");
        return i;
    }
    throw Error("This file has no sheet called " + quoted_sheet_name(name) +
                ". Its sheets are: " + sheet_names_text(sheets) + ".");
}

}  // namespace kestrune
