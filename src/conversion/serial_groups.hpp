#pragma once
// Which rows share a facility and, within it, a serial number: the one
// grouping behind a facility's duplicates figure and the list of duplicate
// rows, so the two can never disagree. Asset names and serial numbers are
// compared exactly (the rows hold them trimmed); empty serials stand alone.
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/output_rows.hpp"

namespace kestrune {

struct SerialGroups {
    // For rows without a serial number.
    static constexpr std::uint32_t NO_SERIAL = UINT32_MAX;

    // The asset names in order of first appearance.
    std::vector<std::string> facilities;
    // Per row: its index in `facilities`.
    std::vector<std::uint32_t> facility_of;
    // Per row: the first row of the same facility with the same serial
    // number (the row itself when it is the first), or NO_SERIAL.
    std::vector<std::uint32_t> first_of_serial;
    // Per row that is first of its serial number: whether a later row has
    // it too. False for the other rows.
    std::vector<bool> serial_repeated;
};

// Groups `rows` by their "Asset" and "Serial Number" values.
SerialGroups group_serials(const OutputRows& rows);

}  // namespace kestrune
