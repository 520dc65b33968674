#include "cli/checked_load.hpp"

#include <exception>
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

}  // namespace

RegisterFile open_register(const std::string& path) {
    return or_refused([&] { return RegisterFile(path); });
}

SourceTable load_unchecked(RegisterFile& file, const ReadChoices& choices,
                           WorkProgress* progress) {
    return or_refused([&] { return read_source_table(file, choices, progress); });
}

SourceTable load_checked(RegisterFile& file, const ReadChoices& choices,
                         WorkProgress* progress) {
    SourceTable table = load_unchecked(file, choices, progress);
    if (!check_table_size(table)) throw Refused(std::string(TABLE_SIZE_PROBLEM));
    HeaderCheck header = check_header_row(table);
    if (!header.accepted) throw Refused(header_problem_text(header));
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
