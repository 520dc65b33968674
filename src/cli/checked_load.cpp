#include "cli/checked_load.hpp"

#include <exception>
#include <string>

#include "cli/outcome.hpp"
#include "conversion/load_checks.hpp"
#include "conversion/loader.hpp"

namespace kestrune::cli {

SourceTable load_unchecked(const std::string& path) {
    try {
        return read_source_table(path);
    } catch (const std::exception& e) {
        throw Refused(std::string(READ_FAILURE_PREFIX) + e.what());
    }
}

SourceTable load_checked(const std::string& path) {
    SourceTable table = load_unchecked(path);
    if (!check_table_size(table)) throw Refused(std::string(TABLE_SIZE_PROBLEM));
    HeaderCheck header = check_header_row(table);
    if (!header.accepted) throw Refused(header_problem_text(header));
    return table;
}

}  // namespace kestrune::cli
