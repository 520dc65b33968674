#include "conversion/serial_groups.hpp"

#include <algorithm>
#include <bit>
#include <functional>

#include "matching/vocabulary.hpp"

namespace kestrune {

SerialGrouper::SerialGrouper(std::size_t expected_rows) {
    groups_.facility_of.reserve(expected_rows);
    groups_.first_of_serial.reserve(expected_rows);
    groups_.serial_count.reserve(expected_rows);
    table_.assign(std::bit_ceil(std::max<std::size_t>(2 * expected_rows, 16)), 0);
}

void SerialGrouper::add(const OutputRows& rows, std::size_t row) {
    if (row == 0) {
        asset_col_ = rows.column_index(ASSET);
        serial_col_ = rows.column_index(SERIAL_NUMBER);
    }
    if (!asset_col_ || !serial_col_) return;
    const std::string_view asset = rows.cell(row, *asset_col_);
    const std::string_view serial = rows.cell(row, *serial_col_);
    if (row == 0 || asset != groups_.facilities[last_facility_]) {
        auto found = facility_index_.find(std::string(asset));
        if (found == facility_index_.end()) {
            found = facility_index_
                        .emplace(asset, static_cast<std::uint32_t>(groups_.facilities.size()))
                        .first;
            groups_.facilities.emplace_back(asset);
        }
        last_facility_ = found->second;
    }
    groups_.facility_of.push_back(last_facility_);
    groups_.first_of_serial.push_back(SerialGroups::NO_SERIAL);
    groups_.serial_count.push_back(0);
    if (serial.empty()) return;

    const std::size_t slots = table_.size();
    const auto r = static_cast<std::uint32_t>(row);
    std::size_t slot =
        (std::hash<std::string_view>{}(serial) ^ (last_facility_ * 0x9E3779B97F4A7C15ull)) &
        (slots - 1);
    for (;; slot = (slot + 1) & (slots - 1)) {
        const std::uint32_t held = table_[slot];
        if (held == 0) {
            table_[slot] = r + 1;
            groups_.first_of_serial[r] = r;
            groups_.serial_count[r] = 1;
            return;
        }
        const std::uint32_t first = held - 1;
        if (groups_.facility_of[first] == last_facility_ &&
            rows.cell(first, *serial_col_) == serial) {
            groups_.first_of_serial[r] = first;
            ++groups_.serial_count[first];
            return;
        }
    }
}

SerialGroups group_serials(const OutputRows& rows) {
    SerialGrouper grouper(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) grouper.add(rows, r);
    return grouper.take();
}

}  // namespace kestrune
