/*
 * Finds the rows of a converted register that a person should look at and reports each as a
 * Problem of one kind. Repeated serials are taken from a SerialGroups and sorted by facility;
 * blank fields, suspect serials and rows without a facility come from one pass over the rows, and
 * list_problem_rows joins the two results. A chain of small text tests decides whether a serial is
 * suspect: placeholder, scientific number, then date with an optional time. Nothing is kept
 * between calls, so the two halves can run in either order as long as both get the same rows and
 * row numbers.
 */
#include "conversion/problem_review.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <tuple>

#include "conversion/serial_groups.hpp"
#include "matching/vocabulary.hpp"
#include "text/ascii.hpp"
#include "text/number_text.hpp"

namespace kestrune {

namespace {

// ---- the suspect-serial rule ------------------------------------------------

constexpr std::string_view PLACEHOLDERS[] = {"N/A", "NA",  "-",       "--",  "?",
                                             "0",   "TBD", "unknown", "none"};

// Plain ASCII comparison: the locale plays no part, and a negative char is simply no digit, where
// std::isdigit would have undefined behaviour.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits at the start of `s`.
std::size_t digit_run(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && is_digit(s[n])) ++n;
    return n;
}

// An empty text is no number, so the missing middle part of 5--2024 makes date_part refuse it
// instead of reading a zero.
bool all_digits(std::string_view s) { return !s.empty() && digit_run(s) == s.size(); }

// 1.23457E+15: digits, optionally a decimal point or comma and digits, then
// E, a sign and digits.
bool is_scientific(std::string_view s) {
    std::size_t i = digit_run(s);
    if (i == 0) return false;
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
        const std::size_t fraction = digit_run(s.substr(i + 1));
        if (fraction == 0) return false;
        i += 1 + fraction;
    }
    // At least the E, the sign and one digit must be left; testing this first keeps s[i] and s[i +
    // 1] within the text. For 1.23457E+15, i is 7 here and 4 of the 11 characters remain.
    if (i + 3 > s.size() || (s[i] != 'E' && s[i] != 'e')) return false;
    // The sign is required: 12E45 gets this far and is turned away as an ordinary serial.
    if (s[i + 1] != '+' && s[i + 1] != '-') return false;
    return all_digits(s.substr(i + 2));
}

// Has no guard against overflow or other characters: the callers pass digits only, at most four of
// them, so the result stays below 10000.
int number_of(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

// One part of a date: a number of one, two or four digits, or a month name.
struct DatePart {
    enum { small, year, month_name } type;
    int value;           // the number, or the month 1..12
    std::size_t digits;  // 0 for a month name
};

constexpr std::string_view MONTHS[] = {"january",   "february", "march",    "april",
                                       "may",       "june",     "july",     "august",
                                       "september", "october",  "november", "december"};

// Digits are sorted by their number alone: 5 and 05 are small, 2024 is a year, 123 is no part of a
// date. Ranges are left to the can_be_ tests, so 0 and 99 still pass here.
std::optional<DatePart> date_part(std::string_view s) {
    if (all_digits(s)) {
        if (s.size() <= 2) return DatePart{DatePart::small, number_of(s), s.size()};
        if (s.size() == 4) return DatePart{DatePart::year, number_of(s), s.size()};
        return std::nullopt;
    }
    for (std::size_t m = 0; m < std::size(MONTHS); ++m) {
        const bool abbreviation = s.size() == 3 && text::ascii_iequals(s, MONTHS[m].substr(0, 3));
        if (abbreviation || text::ascii_iequals(s, MONTHS[m]))
            return DatePart{DatePart::month_name, static_cast<int>(m) + 1, 0};
    }
    return std::nullopt;
}

// The length of the month is not considered, so 31-Feb still reads as a date.
bool can_be_day(const DatePart& p) {
    return p.type == DatePart::small && p.value >= 1 && p.value <= 31;
}
bool can_be_month(const DatePart& p) {
    return p.type == DatePart::month_name ||
           (p.type == DatePart::small && p.value >= 1 && p.value <= 12);
}
// Two digits stand for a year too: Excel shows 05-Jan-24 and 1/5/24.
bool can_be_year(const DatePart& p) {
    return p.type == DatePart::year || (p.type == DatePart::small && p.digits == 2);
}

// The parts of `s` between its separators, which must all be the same one
// of -, / and .: two or three parts, or none when there is no separator, a
// mix of them or more parts than a date has. (Called for every serial
// number of a register, so it allocates nothing.)
struct DateParts {
    // Views into the text given to split_date, valid only as long as that text is.
    std::array<std::string_view, 3> parts;
    std::size_t count = 0;
};
DateParts split_date(std::string_view s) {
    DateParts out;
    char separator = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != '-' && c != '/' && c != '.') continue;
        if (separator == 0) separator = c;
        // The last slot is kept for the part after the final separator, so a third separator gives
        // up here: with count at 2, 2 + 1 equals the 3 slots. This also keeps the writes within
        // the array.
        if (c != separator || out.count + 1 == out.parts.size()) return {};
        out.parts[out.count++] = s.substr(start, i - start);
        start = i + 1;
    }
    if (separator == 0) return {};
    out.parts[out.count++] = s.substr(start);
    return out;
}

// Each part must be readable by itself before their order is judged. The count is 0, 2 or 3; with
// 0 the loop does nothing and the last return answers.
bool is_date_without_time(std::string_view s) {
    const DateParts split = split_date(s);
    std::array<std::optional<DatePart>, 3> parts;
    for (std::size_t i = 0; i < split.count; ++i)
        if (!(parts[i] = date_part(split.parts[i]))) return false;
    auto is_month_name = [](const DatePart& p) { return p.type == DatePart::month_name; };
    if (split.count == 3) {
        const DatePart &a = *parts[0], &b = *parts[1], &c = *parts[2];
        // A year in front fixes the order as year, month, day: 2024-13-01 is refused.
        if (a.type == DatePart::year) return can_be_month(b) && can_be_day(c);
        // Otherwise either order will do: 13/1/2024 passes as day first, 1/13/2024 as month first,
        // 13/13/2024 as neither. The last part must be able to be a year, so 1-2-3 is no date
        // while 1-2-03 is.
        const bool day_month = can_be_day(a) && can_be_month(b);
        const bool month_day = can_be_month(a) && can_be_day(b);
        return (day_month || month_day) && can_be_year(c);
    }
    if (split.count == 2) {
        // Without a year Excel writes the month as a name: 5-Jan, Jan-05, Jan-2024.
        const DatePart &a = *parts[0], &b = *parts[1];
        if (is_month_name(b)) return can_be_day(a);
        if (is_month_name(a)) return can_be_day(b) || can_be_year(b);
    }
    // Two numbers without a month name, such as 10-20, also end here.
    return false;
}

// 13:45 or 13:45:00.
bool is_time(std::string_view s) {
    // Without a colon find gives npos, which is greater than 2 and so fails the same test as an
    // hour that is too long.
    const std::size_t colon = s.find(':');
    if (colon == 0 || colon > 2 || !all_digits(s.substr(0, colon)) ||
        number_of(s.substr(0, colon)) > 23)
        return false;
    // Then one or two of ":MM", each below 60.
    std::string_view rest = s.substr(colon);
    // rest starts with the colon, so at least one group is read. 13:45:00 leaves :45:00, then :00,
    // then nothing; a third group or a fraction of a second stays in rest and makes the result
    // false.
    for (int group = 0; group < 2 && !rest.empty(); ++group) {
        if (rest.size() < 3 || rest[0] != ':' || !all_digits(rest.substr(1, 2)) ||
            number_of(rest.substr(1, 2)) > 59)
            return false;
        rest.remove_prefix(3);
    }
    return rest.empty();
}

bool is_date(std::string_view s) {
    const std::size_t space = s.find(' ');
    if (space == std::string_view::npos) return is_date_without_time(s);
    return is_date_without_time(s.substr(0, space)) && is_time(s.substr(space + 1));
}

// The rows' "Asset" and "Serial Number" columns; rows without both list no
// problems.
std::optional<std::pair<std::size_t, std::size_t>> key_columns(const OutputRows& rows) {
    const auto asset_col = rows.column_index(ASSET);
    const auto serial_col = rows.column_index(SERIAL_NUMBER);
    if (!asset_col || !serial_col) return std::nullopt;
    return std::pair{*asset_col, *serial_col};
}

// Moves the strings along instead of copying them; the entries of more must not be read
// afterwards.
void append(std::vector<Problem>& to, std::vector<Problem>&& more) {
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

std::string_view problem_kind_name(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::duplicate_serial:
            return "duplicate_serial";
        case ProblemKind::blank_critical:
            return "blank_critical";
        case ProblemKind::suspect_serial:
            return "suspect_serial";
        case ProblemKind::blank_asset:
            return "blank_asset";
    }
    return {};
}

ProblemKindWords problem_kind_words(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::duplicate_serial:
            return {"Duplicate serial",
                    "The serial number occurs in another row of the same facility."};
        case ProblemKind::blank_critical:
            return {"Critical field blank",
                    "Make, Model / Version or Serial Number is mapped but empty in this row."};
        case ProblemKind::suspect_serial:
            return {"Serial looks damaged by Excel",
                    "The serial number reads like a rounded number, a date or a placeholder."};
        case ProblemKind::blank_asset:
            return {"No facility name", "The row has no facility, so it has no Asset name."};
    }
    return {};
}

// The text is compared as it comes, without trimming. An empty one passes all three tests as not
// suspect.
bool is_suspect_serial(std::string_view serial) {
    for (std::string_view placeholder : PLACEHOLDERS)
        if (text::ascii_iequals(serial, placeholder)) return true;
    return is_scientific(serial) || is_date(serial);
}

std::vector<Problem> list_problem_rows(const OutputRows& rows, const ColumnMap& col_map,
                                       std::size_t header_row) {
    return list_problem_rows(rows, group_serials(rows), col_map, RowNumbers(header_row));
}

std::vector<Problem> list_problem_rows(const OutputRows& rows, const SerialGroups& groups,
                                       const ColumnMap& col_map, const RowNumbers& numbers) {
    std::vector<Problem> problems = duplicate_serial_problems(rows, groups, numbers);
    append(problems, row_problems(rows, col_map, numbers));
    return problems;
}

std::vector<Problem> duplicate_serial_problems(const OutputRows& rows, const SerialGroups& groups,
                                               const RowNumbers& numbers) {
    std::vector<Problem> problems;
    const auto keys = key_columns(rows);
    if (!keys) return problems;
    const auto [asset_col, serial_col] = *keys;
    // (facility, first row of the serial, row) puts the rows in the promised order.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::size_t>> found;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // first is the index into serial_repeated, so NO_SERIAL has to be ruled out before the
        // lookup.
        const std::uint32_t first = groups.first_of_serial[r];
        if (first != SerialGroups::NO_SERIAL && groups.serial_repeated[first])
            found.emplace_back(groups.facility_of[r], first, r);
    }
    // The row is the last key, so no two entries are equal and the result is fixed: (0,3,3),
    // (0,1,4), (0,1,1) becomes (0,1,1), (0,1,4), (0,3,3).
    std::sort(found.begin(), found.end());
    for (const auto& [facility, first, r] : found)
        problems.push_back({ProblemKind::duplicate_serial, numbers.of(r),
                            std::string(rows.cell(r, asset_col)), SERIAL_NUMBER,
                            std::string(rows.cell(r, serial_col))});
    return problems;
}

std::vector<Problem> row_problems(const OutputRows& rows, const ColumnMap& col_map,
                                  const RowNumbers& numbers) {
    std::vector<Problem> problems;
    const auto keys = key_columns(rows);
    if (!keys) return problems;
    const auto [asset_col, serial_col] = *keys;
    // Two lists in step: entry i of one is the column of the field named at i in the other.
    std::vector<std::size_t> critical_cols;
    std::vector<std::string_view> critical_names;
    for (std::string_view field : CRITICAL_FIELDS) {
        const auto col = rows.column_index(field);
        if (col && mapping_of(col_map, field).column) {
            critical_cols.push_back(*col);
            critical_names.push_back(field);
        }
    }
    // One pass over the rows, each kind in a list of its own, the lists then
    // one after the other.
    std::vector<Problem> blank_critical, suspect_serial, blank_asset;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string_view asset = rows.cell(r, asset_col);
        auto add = [&](std::vector<Problem>& to, ProblemKind kind, std::string_view field,
                       std::string_view value) {
            to.push_back({kind, numbers.of(r), std::string(asset), field, std::string(value)});
        };
        for (std::size_t i = 0; i < critical_cols.size(); ++i)
            if (rows.cell(r, critical_cols[i]).empty())
                add(blank_critical, ProblemKind::blank_critical, critical_names[i], {});
        const std::string_view serial = rows.cell(r, serial_col);
        // A blank serial is left to the blank_critical check, so one serial cell never gets both
        // kinds.
        if (!serial.empty() && is_suspect_serial(serial))
            add(suspect_serial, ProblemKind::suspect_serial, SERIAL_NUMBER, serial);
        if (asset.empty()) add(blank_asset, ProblemKind::blank_asset, ASSET, {});
    }
    // These steps follow the order of PROBLEM_KINDS; a new kind has to be joined at its own place.
    problems = std::move(blank_critical);
    append(problems, std::move(suspect_serial));
    append(problems, std::move(blank_asset));
    return problems;
}

ProblemCounts count_problems(const std::vector<Problem>& problems) {
    ProblemCounts counts{};
    // The enum value serves as the index, which works because PROBLEM_KINDS lists the kinds in the
    // order the enum declares them.
    for (const Problem& p : problems) ++counts[static_cast<std::size_t>(p.kind)];
    return counts;
}

std::string problem_counts_text(const ProblemCounts& counts) {
    std::string text = "Problems:";
    for (std::size_t i = 0; i < PROBLEM_KINDS.size(); ++i)
        // "; " between kinds: a count of thousands has commas of its own.
        text += (i == 0 ? " " : "; ") + std::string(problem_kind_words(PROBLEM_KINDS[i]).title) +
                " " + text::with_thousands(counts[i]);
    return text;
}

}  // namespace kestrune
