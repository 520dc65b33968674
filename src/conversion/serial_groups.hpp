#pragma once
// Which rows share a facility and, within it, a serial number: the one
// grouping behind a facility's duplicates figure and the list of duplicate
// rows, so the two can never disagree. Asset names and serial numbers are
// compared exactly (the rows hold them trimmed); empty serials stand alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
    // Per row that is first of its serial number: how many rows share it.
    // Zero for the other rows.
    std::vector<std::uint32_t> serial_count;
};

// Groups rows as they are built, so the grouping costs no pass of its own:
// add() each row right after appending it.
class SerialGrouper {
  public:
    // `expected_rows` sizes the look-up table and is the most rows it takes.
    explicit SerialGrouper(std::size_t expected_rows);

    // The last row appended to `rows`, row `row`, from row 0 on. Rows
    // without "Asset" and "Serial Number" columns make no groups.
    void add(const OutputRows& rows, std::size_t row);

    SerialGroups take() { return std::move(groups_); }

  private:
    std::optional<std::size_t> asset_col_;
    std::optional<std::size_t> serial_col_;
    SerialGroups groups_;
    // Registers list thousands of rows per facility, usually one after the
    // other: the previous row's facility is tried before the look-up.
    std::unordered_map<std::string, std::uint32_t> facility_index_;
    std::uint32_t last_facility_ = 0;
    // An open-addressing table of row numbers + 1 keyed by (facility,
    // serial): a million serials cost two flat arrays, not a million nodes.
    std::vector<std::uint32_t> table_;
};

// Groups `rows` by their "Asset" and "Serial Number" values.
SerialGroups group_serials(const OutputRows& rows);

}  // namespace kestrune
