/*
 * Declares the reading options on a command and later turns what was typed into choices the reader
 * can use. Parsing only stores the values; they are checked once the file is known, because a
 * sheet or an encoding is valid only for a particular file. An option given on the command line
 * beats the remembered choice, which beats the default. Wrong values end as UsageError, and a
 * sheet list that cannot be read as Refused.
 */
#include "cli/read_options.hpp"

#include <algorithm>
#include <exception>
#include <vector>

#include "cli/outcome.hpp"
#include "conversion/load_checks.hpp"
#include "readers/read_table.hpp"
#include "readers/sheet_choice.hpp"
#include "readers/text_encoding.hpp"
#include "text/ascii.hpp"

namespace kestrune::cli {

namespace {

// How --sheet takes each form, for its help and its refusals.
const std::string SHEET_FORMS =
    "NAME is the sheet of that name; NUMBER the sheet of that name if there is one, else "
    "the sheet at that place, counting from 1; #NUMBER always the sheet at that place.";

}  // namespace

// Binds by reference, so options must outlive the parsing. An option that is not given leaves its
// member empty, which is how resolve_read_options knows to use the remembered choice.
void add_read_options(CLI::App* command, ReadOptions& options) {
    command
        ->add_option("--sheet", options.sheet,
                     "Read this sheet (default: the first). " + SHEET_FORMS)
        ->type_name("NAME|NUMBER|#NUMBER");
    command
        ->add_option("--header-row", options.header_row,
                     "The row holding the column names, 1 to 50; rows above are left out "
                     "(default: 1)")
        ->type_name("N");
    command
        ->add_option("--encoding", options.encoding,
                     "Read a CSV file in this encoding: UTF-8 (default), Windows-1252, "
                     "Windows-1250, Windows-1251, ISO-8859-15, Shift_JIS or GB18030")
        ->type_name("NAME");
}

namespace {

// The sheet at `number`'s place (from 1) when `text` is a plain number of a
// few digits, else null.
const SheetInfo* sheet_at(const std::vector<SheetInfo>& sheets, std::string_view text) {
    // At most six digits, so std::stoul cannot overflow and throw. "007" passes and means place 7,
    // while "", "-1" and "2a" give null.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != text.npos)
        return nullptr;
    const std::size_t number = std::stoul(std::string(text));
    // Place 0 is refused here, before number - 1 could wrap around. The pointer leads into sheets
    // and is valid only as long as that vector is unchanged.
    return number >= 1 && number <= sheets.size() ? &sheets[number - 1] : nullptr;
}

const std::vector<SheetInfo>& sheets_of(RegisterFile& file) {
    try {
        return file.sheets();
    } catch (const std::exception& e) {
        throw Refused(std::string(READ_FAILURE_PREFIX) + e.what());
    }
}

std::string sheet_name(RegisterFile& file, const std::string& wanted) {
    const std::vector<SheetInfo>& sheets = sheets_of(file);
    if (sheets.empty())
        throw UsageError("--sheet " + wanted + ": this file has no sheets to choose from.");
    // Builds the error and leaves the throwing to the caller. Places are numbered from 1, as
    // sheet_at counts them.
    const auto usage = [&](const std::string& why) {
        std::string numbered;
        for (std::size_t i = 0; i < sheets.size(); ++i)
            numbered +=
                (i ? ", #" : "#") + std::to_string(i + 1) + " " + quoted_sheet_name(sheets[i].name);
        return UsageError("--sheet " + wanted + ": " + why + " " + SHEET_FORMS +
                          " Sheets in this file: " + numbered + ".");
    };
    const SheetInfo* chosen = nullptr;
    // With the # a sheet's name is not consulted: "#2" is the second sheet even if another one is
    // named "2".
    if (wanted.starts_with('#')) {
        chosen = sheet_at(sheets, std::string_view(wanted).substr(1));
    } else {
        // Names go first: with a sheet named "2" in fifth place, "2" picks the fifth sheet. Only
        // when no name fits is the text tried as a place.
        for (const SheetInfo& sheet : sheets)
            if (sheet.name == wanted) chosen = &sheet;
        if (!chosen) chosen = sheet_at(sheets, wanted);
    }
    if (!chosen) throw usage("there is no such sheet.");
    if (chosen->kind == SheetKind::chart)
        throw usage(quoted_sheet_name(chosen->name) + " is a chart.");
    return chosen->name;
}

}  // namespace

ReadChoices resolve_read_options(RegisterFile& file, const ReadOptions& options,
                                 const ReadChoices& remembered, std::string* lost_sheet) {
    const std::string& path = file.path();
    ReadChoices choices;
    choices.header_row = remembered.header_row;
    // A remembered encoding is dropped without a word for a workbook, whereas --encoding given for
    // one is an error below.
    if (is_csv_name(path)) choices.encoding = remembered.encoding;
    // With --sheet given, the remembered sheet is not looked up at all, so it is not reported as
    // lost either.
    if (!options.sheet && !remembered.sheet.empty()) {
        const std::vector<SheetInfo>& sheets = sheets_of(file);
        const bool found = std::any_of(sheets.begin(), sheets.end(), [&](const SheetInfo& s) {
            return s.name == remembered.sheet && s.kind != SheetKind::chart;
        });
        if (found)
            choices.sheet = remembered.sheet;
        else if (lost_sheet)
            *lost_sheet = remembered.sheet;
    }
    if (options.header_row) {
        if (*options.header_row < 1 || *options.header_row > MAX_HEADER_ROW)
            throw UsageError("--header-row must be from 1 to " + std::to_string(MAX_HEADER_ROW) +
                             ".");
        choices.header_row = *options.header_row;
    }
    if (options.encoding) {
        if (!is_csv_name(path))
            throw UsageError("--encoding is for CSV files; this file is read as a workbook.");
        // An empty encoding stands for UTF-8. Clearing first lets --encoding UTF-8 override a
        // remembered encoding.
        choices.encoding.clear();
        if (!text::ascii_iequals(*options.encoding, "UTF-8")) {
            const TextEncoding* encoding = find_csv_encoding(*options.encoding);
            if (!encoding)
                throw UsageError("Unknown encoding '" + *options.encoding +
                                 "' in --encoding. Encodings: " + csv_encoding_names() + ".");
            // Takes the name from the encoding found, not the user's spelling.
            choices.encoding = encoding->name;
        }
    }
    // Comes last, so a bad header row or encoding is reported before --sheet is looked up.
    if (options.sheet) choices.sheet = sheet_name(file, *options.sheet);
    return choices;
}

}  // namespace kestrune::cli
