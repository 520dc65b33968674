/*
 * Turns read errors and failed acceptance checks into Refused, so a caller of the checked load
 * gets either an accepted table or one exception type with a message to show.
 */
#include "cli/checked_load.hpp"

#include <exception>
#include <string>

#include "cli/outcome.hpp"
#include "conversion/load_checks.hpp"
#include "conversion/loader.hpp"

namespace kestrune::cli {

SourceTable load_unchecked(const std::string& path, const ReadChoices& choices,
                           WorkProgress* progress) {
    try {
        return read_source_table(path, choices, progress);
    } catch (const std::exception& e) {
        // Catches every standard exception, running out of memory included, not just the reader's
        // own errors.
        throw Refused(std::string(READ_FAILURE_PREFIX) + e.what());
    }
}

SourceTable load_checked(const std::string& path, const ReadChoices& choices,
                         WorkProgress* progress) {
    SourceTable table = load_unchecked(path, choices, progress);
    // Size is tested first, so a table failing both checks is refused for its size.
    if (!check_table_size(table)) throw Refused(std::string(TABLE_SIZE_PROBLEM));
    HeaderCheck header = check_header_row(table);
    if (!header.accepted) throw Refused(header_problem_text(header));
    return table;
}

std::string read_choices_text(const ReadChoices& choices) {
    std::string out;
    if (!choices.sheet.empty()) out += "Sheet: '" + choices.sheet + "'\n";
    // Row 1 is the default and prints nothing.
    if (choices.header_row != 1) out += "Header row: " + std::to_string(choices.header_row) + "\n";
    if (!choices.encoding.empty()) out += "Encoding: " + choices.encoding + "\n";
    return out;
}

}  // namespace kestrune::cli
