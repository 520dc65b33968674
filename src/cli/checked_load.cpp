#include "cli/checked_load.hpp"

#include <exception>
#include <string>
#include <vector>

#include "cli/outcome.hpp"
#include "conversion/load_checks.hpp"
#include "conversion/loader.hpp"
#include "readers/csv_reader.hpp"
#include "readers/read_table.hpp"
#include "readers/sheet_choice.hpp"
#include "readers/text_encoding.hpp"

namespace kestrune::cli {

namespace {

// The encoding offered first for a CSV file that is not UTF-8.
constexpr std::string_view OFFERED_ENCODING = "Windows-1252";

std::string encoding_hint(const NotUtf8Error& e) {
    const std::optional<std::string> line = decoded_as(e.line_bytes(), OFFERED_ENCODING);
    std::string hint = "\nTo read it as " + std::string(OFFERED_ENCODING) +
                       " (Excel's \"CSV (Comma delimited)\" on Western Windows), add --encoding " +
                       std::string(OFFERED_ENCODING) + "; others: " + csv_encoding_names() + ".";
    if (line)
        hint += "\nAs " + std::string(OFFERED_ENCODING) + ", line " + std::to_string(e.line()) +
                " reads: " + *line;
    return hint;
}

// A workbook's first sheet is often a cover: name the others.
std::string other_sheets_hint(const std::string& path) {
    std::vector<SheetInfo> sheets;
    try {
        sheets = list_sheets(path);
    } catch (const std::exception&) {
        return {};
    }
    if (sheets.size() < 2) return {};
    return "\nThis file has " + std::to_string(sheets.size()) +
           " sheets: " + sheet_names_text(sheets) +
           ". Choose one with --sheet NAME or --sheet NUMBER.";
}

}  // namespace

SourceTable load_unchecked(const std::string& path, const ReadChoices& choices) {
    try {
        return read_source_table(path, choices);
    } catch (const NotUtf8Error& e) {
        throw Refused(std::string(READ_FAILURE_PREFIX) + e.what() + encoding_hint(e));
    } catch (const std::exception& e) {
        throw Refused(std::string(READ_FAILURE_PREFIX) + e.what());
    }
}

SourceTable load_checked(const std::string& path, const ReadChoices& choices) {
    SourceTable table = load_unchecked(path, choices);
    if (!check_table_size(table))
        throw Refused(std::string(TABLE_SIZE_PROBLEM) + other_sheets_hint(path));
    HeaderCheck header = check_header_row(table);
    if (!header.accepted) {
        std::string message = header_problem_text(header);
        if (auto row = suggest_header_row(table.first_rows()); row && *row != choices.header_row)
            message += "\nRow " + std::to_string(*row) +
                       " looks like the header row: add --header-row " + std::to_string(*row) + ".";
        throw Refused(message);
    }
    return table;
}

std::string read_choices_text(const ReadChoices& choices) {
    std::string out;
    if (!choices.sheet.empty()) out += "Sheet: '" + choices.sheet + "'\n";
    if (choices.header_row != 1) out += "Header row: " + std::to_string(choices.header_row) + "\n";
    if (!choices.encoding.empty()) out += "Encoding: " + choices.encoding + "\n";
    return out;
}

}  // namespace kestrune::cli
