#include "conversion/loader.hpp"

#include <algorithm>

#include "readers/read_table.hpp"
#include "text/ascii.hpp"
#include "text/utf8.hpp"

namespace kestrune {

SourceTable read_source_table(const std::string& path) { return read_table(path); }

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

}  // namespace kestrune
