/*
 * Numbers each row's facility and links repeated serial numbers within a facility to the first row
 * that holds them. One pass does both: the asset text gives a facility index, and that index
 * together with the serial text is looked up in a hash table of first rows. The facility names in
 * the result are views, so the text behind the rows must outlive it.
 */
#include "conversion/serial_groups.hpp"

#include <bit>
#include <functional>
#include <unordered_map>

namespace kestrune {

SerialGroups group_serials(const OutputRows& rows) {
    SerialGroups groups;
    const auto asset_col = rows.column_index("Asset");
    const auto serial_col = rows.column_index("Serial Number");
    if (!asset_col || !serial_col) return groups;

    const std::size_t n = rows.size();
    groups.facility_of.resize(n);
    groups.first_of_serial.assign(n, SerialGroups::NO_SERIAL);
    groups.serial_count.assign(n, 0);

    // Registers list thousands of rows per facility, usually one after the
    // other: the previous row's facility is tried before the look-up.
    std::unordered_map<std::string_view, std::uint32_t> facility_index;
    std::string_view last_asset;
    std::uint32_t last_facility = 0;

    // An open-addressing table of row numbers + 1 keyed by (facility,
    // serial): a million serials cost two flat arrays, not a million nodes.
    const std::size_t slots = std::bit_ceil(std::max<std::size_t>(2 * n, 16));
    // With at least twice as many slots as rows, a free slot always ends the probing below. Zero
    // means free, hence the + 1 on row numbers.
    std::vector<std::uint32_t> table(slots, 0);
    const std::hash<std::string_view> hash;

    for (std::size_t r = 0; r < n; ++r) {
        const std::string_view asset = rows.cell(r, *asset_col);
        // Without the r == 0 test, an empty asset in the first row would equal the initial
        // last_asset and never be listed.
        if (r == 0 || asset != last_asset) {
            auto [it, added] = facility_index.try_emplace(
                asset, static_cast<std::uint32_t>(groups.facilities.size()));
            if (added) groups.facilities.push_back(asset);
            last_asset = asset;
            last_facility = it->second;
        }
        groups.facility_of[r] = last_facility;

        const std::string_view serial = rows.cell(r, *serial_col);
        if (serial.empty()) continue;
        std::size_t slot = (hash(serial) ^ (last_facility * 0x9E3779B97F4A7C15ull)) & (slots - 1);
        for (;; slot = (slot + 1) & (slots - 1)) {
            const std::uint32_t held = table[slot];
            if (held == 0) {
                table[slot] = static_cast<std::uint32_t>(r + 1);
                groups.first_of_serial[r] = static_cast<std::uint32_t>(r);
                groups.serial_count[r] = 1;
                break;
            }
            const std::uint32_t first = held - 1;
            // Different keys can meet in one slot, so both parts are compared. Rows A/S1, A/S1,
            // B/S1 give first rows 0, 0, 2 and counts 2, 0, 1.
            if (groups.facility_of[first] == last_facility &&
                rows.cell(first, *serial_col) == serial) {
                groups.first_of_serial[r] = first;
                ++groups.serial_count[first];
                break;
            }
        }
    }
    return groups;
}

}  // namespace kestrune
