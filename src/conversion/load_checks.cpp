#include "conversion/load_checks.hpp"

#include <algorithm>

#include "text/ascii.hpp"
#include "text/number_text.hpp"
#include "text/utf8.hpp"

namespace kestrune {

std::string loaded_text(const SourceTable& table) {
    return "Loaded: " + text::with_thousands(table.row_count()) + " rows × " +
           std::to_string(table.column_count()) + " columns.";
}

bool check_table_size(const SourceTable& table) {
    return table.row_count() > 0 && table.column_count() >= 2;
}

HeaderCheck check_header_row(const SourceTable& table) {
    HeaderCheck check;
    check.total_cols = table.column_count();
    for (const std::string& name : table.columns()) {
        // The prefix test looks at the untrimmed name: " Unnamed: 1" is a real name.
        if (text::trim(name).empty() || text::ascii_lower(name.substr(0, 8)) == "unnamed:")
            ++check.unnamed_count;
    }
    const std::size_t divisor = std::max<std::size_t>(check.total_cols, 1);
    check.accepted = check.unnamed_count * 2 < divisor;
    return check;
}

std::string header_problem_message(const HeaderCheck& check) {
    return std::to_string(check.unnamed_count) + " of " + std::to_string(check.total_cols) +
           " columns have no recognisable name.\n\n"
           "This usually means your spreadsheet has merged or grouped\n"
           "headers across multiple rows. The converter requires a\n"
           "single header row in Row 1 with one clear name per column.\n\n"
           "Please fix your spreadsheet and try again.";
}

std::string header_problem_text(const HeaderCheck& check) {
    return std::string(HEADER_PROBLEM_HEADING) + "\n" + header_problem_message(check) + "\n\n" +
           std::string(HEADER_PROBLEM_HOW_TO);
}

}  // namespace kestrune
