/*
 * Judges a table that has been read by its size and by its header names, and words the refusal.
 * The header rule sits in check_header_names alone: check_header_row applies it to a table, and
 * suggest_header_row applies it to each leading row in turn, so the suggestion and the check
 * cannot drift apart. HeaderCheck carries the rule's counts on to the message texts.
 */
#include "conversion/load_checks.hpp"

#include <algorithm>
#include <cstring>

#include "readers/column_names.hpp"
#include "readers/read_choices.hpp"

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
    return check_header_names(table.columns());
}

HeaderCheck check_header_names(const std::vector<std::string>& names) {
    HeaderCheck check;
    check.total_cols = names.size();
    for (const std::string& name : names) {
        // The prefix test looks at the untrimmed name: " Unnamed: 1" is a real name.
        if (text::trim(name).empty() || text::ascii_lower(name.substr(0, 8)) == "unnamed:")
            ++check.unnamed_count;
    }
    // Doubling the count avoids fractions: 3 unnamed of 7 pass (6 < 7), 4 of 8 are refused (8 < 8
    // fails). The divisor is at least 1, so an empty list is accepted here; too few columns is a
    // matter for check_table_size.
    const std::size_t divisor = std::max<std::size_t>(check.total_cols, 1);
    check.accepted = check.unnamed_count * 2 < divisor;
    return check;
}

namespace {

// A number, date, time or percentage rather than a name: digits, with at
// most signs, separators and spaces ("1,234.5", "2024-05-01", "13:45", "5%").
bool reads_as_value(std::string_view cell) {
    const std::string_view t = text::trim(cell);
    bool digit = false;
    for (char c : t) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!std::strchr(" +-.,/:%", c))
            return false;
    }
    // Punctuation alone is not a value, so a cell holding just "-" counts as a name.
    return digit;
}

// Row `rows[r]` as the header of the rows below it: as wide as it or as the
// widest of them, counting each up to its last non-empty cell.
std::vector<std::string> header_texts_at(const SourceTable::Rows& rows, std::size_t r) {
    std::size_t width = rows[r].size();
    for (std::size_t i = r + 1; i < rows.size(); ++i) {
        std::size_t last = rows[i].size();
        while (last > 0 && rows[i][last - 1].empty()) --last;
        width = std::max(width, last);
    }
    std::vector<std::string> texts = rows[r];
    // The width starts at the row's own size, so this only pads with empty texts and never cuts a
    // cell off.
    texts.resize(width);
    return texts;
}

}  // namespace

std::optional<std::size_t> suggest_header_row(const SourceTable::Rows& first_rows) {
    for (std::size_t r = 0; r < first_rows.size() && r < MAX_HEADER_ROW; ++r) {
        const std::vector<std::string> texts = header_texts_at(first_rows, r);
        if (texts.size() < 2 || !check_header_names(make_column_names(texts)).accepted) continue;
        std::size_t filled = 0;
        std::size_t names = 0;
        for (const std::string& cell : texts) {
            if (text::trim(cell).empty()) continue;
            ++filled;
            if (!reads_as_value(cell)) ++names;
        }
        // A tie is not enough: 2 names among 4 filled cells give 4 > 4, which fails. A row without
        // filled cells fails too.
        if (names * 2 > filled) return r + 1;
    }
    return std::nullopt;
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
