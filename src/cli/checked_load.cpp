/*
 * Opens a register and reads it into a table for the command line, sorting what goes wrong into
 * two exceptions. Failures while opening or reading become Refused, while a header row beyond the
 * file's rows becomes UsageError. The checked load builds on the unchecked one, adding the size
 * and header checks and printing the table's warnings.
 */
#include "cli/checked_load.hpp"

#include <exception>
#include <iostream>
#include <string>

#include "cli/outcome.hpp"
#include "conversion/load_checks.hpp"
#include "conversion/loader.hpp"

namespace kestrune::cli {

namespace {

template <typename Work>
auto or_refused(Work&& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        throw Refused(std::string(READ_FAILURE_PREFIX) + e.what());
    }
}

// A header row below the file's last row is a choice the file cannot have,
// like a sheet it lacks: a wrong command line, not an empty file.
void refuse_header_row_past_the_end(const SourceTable& table, const ReadChoices& choices) {
    // A table with columns passes without counting rows. Otherwise, header row 5 in a file of 3
    // rows gives "--header-row 5: the file has 3 rows; choose one of rows 1 to 3."
    if (choices.header_row <= 1 || table.column_count() > 0) return;
    const std::size_t rows = table.first_rows().size();
    if (rows >= choices.header_row) return;
    std::string text = "--header-row " + std::to_string(choices.header_row) + ": the file has " +
                       std::to_string(rows) + (rows == 1 ? " row" : " rows");
    if (rows > 1) text += "; choose one of rows 1 to " + std::to_string(rows);
    throw UsageError(text + ".");
}

}  // namespace

RegisterFile open_register(const std::string& path) {
    return or_refused([&] { return RegisterFile(path); });
}

SourceTable load_unchecked(RegisterFile& file, const ReadChoices& choices,
                           WorkProgress* progress) {
    SourceTable table = or_refused([&] { return read_source_table(file, choices, progress); });
    // Runs outside or_refused, which would turn a std::exception into a read failure.
    refuse_header_row_past_the_end(table, choices);
    return table;
}

SourceTable load_checked(RegisterFile& file, const ReadChoices& choices,
                         WorkProgress* progress) {
    SourceTable table = load_unchecked(file, choices, progress);
    // Both checks come before the warnings, so a refused table prints none.
    if (!check_table_size(table)) throw Refused(std::string(TABLE_SIZE_PROBLEM));
    HeaderCheck header = check_header_row(table);
    if (!header.accepted) throw Refused(header_problem_text(header));
    // On stderr, so that inspect's JSON stays whole on stdout.
    for (const std::string& warning : table.warnings()) std::cerr << "\u26a0  " << warning << "\n";
    return table;
}

// Lists just the choices that differ from the defaults, one per line; with none changed the text
// is empty.
std::string read_choices_text(const ReadChoices& choices) {
    std::string out;
    if (!choices.sheet.empty()) out += "Sheet: '" + choices.sheet + "'\n";
    if (choices.header_row != 1) out += "Header row: " + std::to_string(choices.header_row) + "\n";
    if (!choices.encoding.empty()) out += "Encoding: " + choices.encoding + "\n";
    return out;
}

}  // namespace kestrune::cli
