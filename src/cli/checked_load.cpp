#include "cli/checked_load.hpp"

#include <exception>
#include <string>

#include "cli/outcome.hpp"
#include "conversion/loader.hpp"

namespace kestrune::cli {

SourceTable load_unchecked(const std::string& path) {
    try {
        return read_source_table(path);
    } catch (const std::exception& e) {
        throw Refused(std::string("Could not read file:\n") + e.what());
    }
}

SourceTable load_checked(const std::string& path) {
    SourceTable table = load_unchecked(path);
    if (!check_table_size(table)) throw Refused("File appears empty or has too few columns.");
    HeaderCheck header = check_header_row(table);
    if (!header.accepted) {
        throw Refused("HEADER ROW PROBLEM DETECTED\n" + std::to_string(header.unnamed_count) +
                      " of " + std::to_string(header.total_cols) +
                      " columns have no recognisable name.\n\n"
                      "This usually means your spreadsheet has merged or grouped\n"
                      "headers across multiple rows. The converter requires a\n"
                      "single header row in Row 1 with one clear name per column.\n\n"
                      "Please fix your spreadsheet and try again.\n\n"
                      "How to fix:  Delete any merged/grouped header rows above your data.\n"
                      "Ensure Row 1 contains your actual column names.");
    }
    return table;
}

}  // namespace kestrune::cli
