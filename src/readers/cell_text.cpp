/*
 * Turns stored cell values into display text: numbers, date serials, ISO date-times and error
 * codes. A format id or format code is first classed as a NumberFormatKind, which then steers
 * formatted_number_text for a number or iso_date_text for a stored date. Apart from elapsed times,
 * both date paths round to whole seconds and end in the same date, time and join helpers, so their
 * texts agree. Input that cannot be shown as a date gives nullopt, and formatted_number_text then
 * falls back to the plain number. No state is kept between calls.
 */
#include "readers/cell_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "text/number_text.hpp"

namespace kestrune {
namespace {

struct CivilDate {
    long long year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
CivilDate civil_from_days(long long z) {
    // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last, so it never
    // shifts a month within the year. For z = 0: era 4, doe 135080, yoe 369, doy 306, mp 10, which
    // gives 1 January of 1969 + 1.
    z += 719468;
    // An era is 400 years, 146097 days. Division truncates towards zero, so the offset makes
    // negative days round down and keeps doe within 0 to 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and (153 * mp + 2) / 5 is the number of days before month mp:
    // 0, 31, 61, 92 and so on.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// A proleptic Gregorian date to days since 1970-01-01 (the inverse of the above).
long long days_from_civil(long long y, unsigned m, unsigned d) {
    // January and February belong to the year that began the March before; civil_from_days adds
    // that year back.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// One day before the 1900 system's nominal start, because serials from 61 on include the phantom
// leap day: 45296 - 25569 = 19727 days, which is 2024-01-05.
constexpr long long DAYS_1899_12_30 = -25569;  // relative to 1970-01-01
constexpr long long DAYS_1904_01_01 = -24107;
constexpr double FIRST_SERIAL_PAST_9999 = 2958466;  // 10000-01-01 in the 1900 system

std::string date_part(long long year, unsigned month, unsigned day) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", year, month, day);
    return buf;
}

std::string time_part(unsigned hours, unsigned minutes, unsigned seconds) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", hours, minutes, seconds);
    return buf;
}

std::string join(NumberFormatKind kind, const std::string& date, const std::string& time) {
    switch (kind) {
        case NumberFormatKind::date:
            return date;
        case NumberFormatKind::time:
            return time;
        // Only date_time gets here: iso_date_text replaces number and the elapsed kinds first, and
        // serial_date_text returns early for elapsed ones.
        default:
            return date + " " + time;
    }
}

// `month` must be 1 to 12, as it indexes the table; iso_date_text tests that first.
unsigned days_in_month(unsigned year, unsigned month) {
    static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

// Takes exactly `len` digits, with no sign or space, and leaves `out` untouched on failure. Two or
// four digits cannot overflow it.
bool parse_fixed(std::string_view s, std::size_t pos, std::size_t len, unsigned& out) {
    if (pos + len > s.size()) return false;
    for (std::size_t i = pos; i < pos + len; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    std::from_chars(s.data() + pos, s.data() + pos + len, out);
    return true;
}

// 'h', 'm' or 's' for the inside of an elapsed-time bracket ("h", "MM",
// "ss"), else 0 (a colour, a condition, a locale).
char elapsed_unit(std::string_view inside) {
    if (inside.empty()) return 0;
    // Setting bit 0x20 lower-cases an ASCII letter, so "[H]" and "[h]" are alike. "[Red]" fails on
    // its first letter.
    const char unit = static_cast<char>(inside.front() | 0x20);
    if (unit != 'h' && unit != 'm' && unit != 's') return 0;
    for (char c : inside)
        if (static_cast<char>(c | 0x20) != unit) return 0;
    return unit;
}

bool is_elapsed(NumberFormatKind kind) {
    return kind == NumberFormatKind::elapsed_hours || kind == NumberFormatKind::elapsed_minutes ||
           kind == NumberFormatKind::elapsed_seconds;
}

// "255:10:10", "15310:10" or "918610": the whole time in the kind's first unit.
std::string elapsed_text(double serial, NumberFormatKind kind) {
    const auto total = static_cast<long long>(std::llround(std::fabs(serial) * 86400.0));
    // The sign is taken after rounding, so a tiny negative such as -0.000001 gives "0:00:00" and
    // not "-0:00:00". Working on the absolute value keeps the divisions below free of negative
    // remainders.
    std::string text = serial < 0 && total > 0 ? "-" : "";
    char buf[48];
    const auto minutes = static_cast<unsigned>(total / 60 % 60);
    const auto seconds = static_cast<unsigned>(total % 60);
    if (kind == NumberFormatKind::elapsed_hours)
        std::snprintf(buf, sizeof buf, "%lld:%02u:%02u", total / 3600, minutes, seconds);
    else if (kind == NumberFormatKind::elapsed_minutes)
        std::snprintf(buf, sizeof buf, "%lld:%02u", total / 60, seconds);
    else
        std::snprintf(buf, sizeof buf, "%lld", total);
    return text + buf;
}

}  // namespace

// Ids not listed, custom ones included, give number; a format that has its own code is classed by
// number_format_kind.
NumberFormatKind builtin_number_format_kind(unsigned id) {
    switch (id) {
        case 14:
        case 15:
        case 16:
        case 17:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 34:
        case 35:
        case 36:
        case 50:
        case 51:
        case 52:
        case 53:
        case 54:
        case 57:
        case 58:
            return NumberFormatKind::date;
        case 18:
        case 19:
        case 20:
        case 21:
        case 32:
        case 33:
        case 45:
        case 47:
        case 55:
        case 56:
            return NumberFormatKind::time;
        case 22:
            return NumberFormatKind::date_time;
        case 46:  // [h]:mm:ss
            return NumberFormatKind::elapsed_hours;
        default:
            return NumberFormatKind::number;
    }
}

// Works in two passes: the first collects the letters that matter, the second settles each "m" by
// its neighbours. "yyyy-mm-dd hh:mm" becomes y, m, d, h, m: the first m stands between y and d and
// is a month, the second follows h and is minutes.
NumberFormatKind number_format_kind(std::string_view code) {
    std::vector<char> tokens;  // y, m, d, h, s in order, runs collapsed
    bool am_pm = false;
    char elapsed = 0;  // the unit of the first "[h]", "[mm]", "[ss]", ...
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == ';') break;  // the first section formats positive numbers, dates among them
        if (c == '"') {
            std::size_t close = code.find('"', i + 1);
            // An unclosed quote or bracket ends the scan; what was found before it still counts.
            if (close == std::string_view::npos) break;
            i = close;
        } else if (c == '[') {
            std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos) break;
            // Bracket contents never become tokens, otherwise the "d" of "[Red]" would read as a
            // day.
            if (!elapsed) elapsed = elapsed_unit(code.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // the next character is shown literally or only sizes a gap
        } else {
            const char lower = static_cast<char>(c | 0x20);
            if (lower == 'a' && (code.substr(i, 5) == "AM/PM" || code.substr(i, 5) == "am/pm" ||
                                 code.substr(i, 3) == "A/P" || code.substr(i, 3) == "a/p")) {
                am_pm = true;
                // With the loop's own step this passes three characters for "A/P" and five for
                // "AM/PM". Left in, the M's of "h:mm:ss AM/PM" would follow the s and count as a
                // month.
                i += code[i + 1] == '/' ? 2 : 4;
            } else if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' ||
                       lower == 's') {
                // Punctuation leaves no token, so in "hh:mm" the m directly follows the h.
                if (tokens.empty() || tokens.back() != lower) tokens.push_back(lower);
            }
        }
    }
    // Decided before the tokens are looked at: "[h]:mm" leaves a lone m, which would pass for a
    // month.
    if (elapsed == 'h') return NumberFormatKind::elapsed_hours;
    if (elapsed == 'm') return NumberFormatKind::elapsed_minutes;
    if (elapsed == 's') return NumberFormatKind::elapsed_seconds;
    bool has_date = false;
    bool has_time = am_pm;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        switch (tokens[i]) {
            case 'y':
            case 'd':
                has_date = true;
                break;
            case 'h':
            case 's':
                has_time = true;
                break;
            case 'm': {
                const bool minutes = (i > 0 && tokens[i - 1] == 'h') ||
                                     (i + 1 < tokens.size() && tokens[i + 1] == 's');
                (minutes ? has_time : has_date) = true;
                break;
            }
        }
    }
    if (has_date && has_time) return NumberFormatKind::date_time;
    if (has_date) return NumberFormatKind::date;
    if (has_time) return NumberFormatKind::time;
    return NumberFormatKind::number;
}

std::optional<double> stored_number(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12 " and an empty text are refused, as is "1e999", which
    // is out of range.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string number_text(double value) {
    char buf[32];
    std::to_chars_result r;
    // For a double, to_chars picks the shorter notation and would write 100000 as "1e+05";
    // converting to long long keeps the digits. Either form fits the 32 bytes, so the result's
    // error code needs no check.
    if (text::is_plain_integer(value))
        r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    else
        r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string formatted_number_text(double value, NumberFormatKind kind, bool date1904) {
    if (kind != NumberFormatKind::number) {
        // A date format on a value no date can show, such as -1, yields "-1".
        if (auto date = serial_date_text(value, date1904, kind)) return *date;
    }
    return number_text(value);
}

std::optional<std::string_view> error_code_text(unsigned code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        case 0x2A:
            return "#N/A";
        case 0x2B:
            return "#GETTING_DATA";
        default:
            return std::nullopt;
    }
}

std::optional<std::string> serial_date_text(double serial, bool date1904, NumberFormatKind kind) {
    if (is_elapsed(kind)) {
        // Negative elapsed times are valid, so the limit applies to the size alone. Testing for
        // finite values first keeps NaN and infinity away from llround.
        if (!std::isfinite(serial) || std::fabs(serial) >= FIRST_SERIAL_PAST_9999)
            return std::nullopt;
        return elapsed_text(serial, kind);
    }
    if (!std::isfinite(serial) || serial < 0 || serial >= FIRST_SERIAL_PAST_9999)
        return std::nullopt;
    // Rounding comes before the split into day and time so that it can carry: 45296.999999 becomes
    // midnight of day 45297, never "24:00:00".
    const auto total_seconds = static_cast<long long>(std::llround(serial * 86400.0));
    const long long days = total_seconds / 86400;
    const auto seconds = static_cast<unsigned>(total_seconds % 86400);
    const std::string time = time_part(seconds / 3600, seconds / 60 % 60, seconds % 60);
    // The day part is dropped: 1.5 gives "12:00:00".
    if (kind == NumberFormatKind::time) return time;

    std::string date;
    if (date1904) {
        CivilDate d = civil_from_days(DAYS_1904_01_01 + days);
        // The serial limit above is that of the 1900 system. Here 2957003 is already 9999-12-31,
        // so later serials below the limit are caught by their year.
        if (d.year > 9999) return std::nullopt;
        date = date_part(d.year, d.month, d.day);
    } else if (days == 0) {
        date = "1900-01-00";  // as Excel shows serial 0
    } else if (days == 60) {
        date = "1900-02-29";  // Excel counts 1900 as a leap year
    } else {
        // Before the phantom day the serials are one day ahead of the calendar.
        CivilDate d = civil_from_days(DAYS_1899_12_30 + days + (days < 60 ? 1 : 0));
        if (d.year > 9999) return std::nullopt;  // rounded up past the last second of 9999
        date = date_part(d.year, d.month, d.day);
    }
    return join(kind, date, time);
}

std::optional<std::string> iso_date_text(std::string_view stored, NumberFormatKind kind) {
    unsigned year, month, day, hours = 0, minutes = 0, seconds = 0;
    // The length is tested before any fixed position is indexed, and short-circuiting means the
    // fields are only used once parsed.
    if (!parse_fixed(stored, 0, 4, year) || stored.size() < 10 || stored[4] != '-' ||
        !parse_fixed(stored, 5, 2, month) || stored[7] != '-' || !parse_fixed(stored, 8, 2, day))
        return std::nullopt;
    const bool has_time = stored.size() > 10;
    if (has_time &&
        (stored[10] != 'T' || !parse_fixed(stored, 11, 2, hours) || stored.size() < 16 ||
         stored[13] != ':' || !parse_fixed(stored, 14, 2, minutes)))
        return std::nullopt;
    // Seconds are optional: "2024-01-05T13:45" keeps 0. A zone suffix such as "Z" is not applied,
    // so the time stays as stored.
    if (stored.size() >= 19 && stored[16] == ':' && !parse_fixed(stored, 17, 2, seconds))
        return std::nullopt;
    if (year == 0 || month == 0 || month > 12 || day == 0 || day > days_in_month(year, month) ||
        hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    // Fractions of a second round to the nearest second, which may carry into the date.
    if (stored.size() > 20 && stored[19] == '.' && stored[20] >= '5' && stored[20] <= '9') {
        // The first fraction digit decides, so rounding up is one added second:
        // 2023-12-31T23:59:59.5 becomes 2024-01-01 00:00:00.
        const long long total =
            days_from_civil(year, month, day) * 86400 + hours * 3600 + minutes * 60 + seconds + 1;
        // Before 1970 the total is negative: divide towards minus infinity.
        long long days = total / 86400;
        long long seconds_in_day = total % 86400;
        // For 1969-12-31T23:59:58.5 the total is -1, which divides into day 0 and second -1; this
        // turns it into day -1 and second 86399, that is 23:59:59.
        if (seconds_in_day < 0) {
            seconds_in_day += 86400;
            --days;
        }
        const CivilDate d = civil_from_days(days);
        // The carry can leave the range checked above: the last half second of 9999 lands in year
        // 10000.
        if (d.year > 9999) return std::nullopt;
        year = static_cast<unsigned>(d.year), month = d.month, day = d.day;
        const auto in_day = static_cast<unsigned>(seconds_in_day);
        hours = in_day / 3600, minutes = in_day / 60 % 60, seconds = in_day % 60;
    }
    const std::string date = date_part(year, month, day);
    const std::string time = time_part(hours, minutes, seconds);
    // A stored date-time under an elapsed format is shown as the date and time it is.
    if (kind == NumberFormatKind::number || is_elapsed(kind))
        kind = (hours || minutes || seconds) ? NumberFormatKind::date_time : NumberFormatKind::date;
    // Without a date format, midnight gives the date alone, while an explicit date_time kind still
    // shows "00:00:00".
    return join(kind, date, time);
}

}  // namespace kestrune
