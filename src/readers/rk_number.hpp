#pragma once
// The RK number of the binary Excel formats (.xls and .xlsb): 30 bits of
// either a signed integer or the high bits of a double, perhaps times 100.
#include <bit>
#include <cstdint>

namespace kestrune {

inline double rk_number(std::uint32_t rk) {
    const double value = (rk & 0x02) ? static_cast<double>(static_cast<std::int32_t>(rk) >> 2)
                                     : std::bit_cast<double>(std::uint64_t{rk & 0xFFFFFFFCu} << 32);
    return (rk & 0x01) ? value / 100 : value;
}

}  // namespace kestrune
