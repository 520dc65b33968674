#pragma once
// How numbers become texts, the same way wherever the program writes one.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune::text {

// A number is written in plain digits, without a decimal point, when it is
// whole and below 10^15 in size: past that a double no longer holds every
// integer, and the shortest exact text is the honest one.
inline bool is_plain_integer(double value) {
    return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e15;
}

// 1234567 -> "1,234,567", whatever the user's locale.
inline std::string with_thousands(std::uint64_t n) {
    // Appended digit by digit: GCC 12 warns falsely (-Wrestrict) on insert() here.
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// A count and the thing counted, as a sentence says it: "1 row", "0 rows",
// "1,234 rows". Every count the program composes into a text goes through
// here, so singular, plural and separators agree everywhere.
inline std::string counted(std::uint64_t n, std::string_view singular, std::string_view plural) {
    return with_thousands(n) + ' ' + std::string(n == 1 ? singular : plural);
}

}  // namespace kestrune::text
