#pragma once
// Spreadsheet column letters: A, B, ... Z, AA, ... XFD.
#include <cstdint>
#include <string>

namespace kestrune::text {

// The letters of the column numbered `col` from 0: 0 -> "A", 26 -> "AA".
inline std::string column_letters(std::uint64_t col) {
    std::string letters;
    for (std::uint64_t n = col + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

}  // namespace kestrune::text
