#pragma once
// Test names come from the printed parameters, so they must be plain ASCII on one line.
#include <cstdio>
#include <string>
#include <string_view>

namespace kestrune {

// `s` with every byte outside printable ASCII written as \xHH.
inline std::string escaped(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace kestrune
