#include "conversion/serial_groups.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <string_view>

#include "matching/vocabulary.hpp"
#include "text/text_numbers.hpp"

namespace kestrune {

namespace {

// Each row's facility: the index of its asset name in order of first
// appearance.
void number_facilities(const OutputRows& rows, std::size_t asset_col, SerialGroups& groups) {
    if (rows.empty()) return;
    if (const std::vector<std::string>* names = rows.listed_names(asset_col)) {
        // The rows hold their asset names that way already.
        groups.facilities = *names;
        groups.facility_of.resize(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) groups.facility_of[r] = rows.asset_number(r);
        return;
    }
    // Registers list thousands of rows per facility, often one after the
    // other: the previous row's facility is tried before the look-up.
    text::TextNumbers numbers;
    std::uint32_t last = 0;
    groups.facility_of.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string_view asset = rows.cell(r, asset_col);
        if (r == 0 || asset != rows.cell(r - 1, asset_col)) {
            const auto [number, added] = numbers.insert(asset);
            if (added) groups.facilities.emplace_back(asset);
            last = number;
        }
        groups.facility_of.push_back(last);
    }
}

}  // namespace

SerialGroups group_serials(const OutputRows& rows) {
    SerialGroups groups;
    const std::optional<std::size_t> asset_col = rows.column_index(ASSET);
    const std::optional<std::size_t> serial_col = rows.column_index(SERIAL_NUMBER);
    if (!asset_col || !serial_col) return groups;
    number_facilities(rows, *asset_col, groups);

    const std::size_t count = rows.size();
    groups.first_of_serial.assign(count, SerialGroups::NO_SERIAL);
    groups.serial_repeated.assign(count, false);
    // An open-addressing table of row numbers + 1 keyed by (facility,
    // serial): a million serials cost one flat array, not a million nodes.
    std::vector<std::uint32_t> table(std::bit_ceil(std::max<std::size_t>(2 * count, 16)), 0);
    const std::size_t mask = table.size() - 1;

    // Rows go in batches: the table slots of a whole batch are asked for
    // before the first is looked at, so the memory fetches overlap instead of
    // each waiting for the one before.
    constexpr std::size_t BATCH = 16;
    std::string_view serials[BATCH];
    std::size_t slots[BATCH];
    for (std::size_t begin = 0; begin < count; begin += BATCH) {
        const std::size_t end = std::min(count, begin + BATCH);
        for (std::size_t r = begin; r < end; ++r) {
            const std::string_view serial = rows.cell(r, *serial_col);
            serials[r - begin] = serial;
            slots[r - begin] = (std::hash<std::string_view>{}(serial) ^
                                (groups.facility_of[r] * 0x9E3779B97F4A7C15ull)) &
                               mask;
            __builtin_prefetch(&table[slots[r - begin]]);
        }
        for (std::size_t r = begin; r < end; ++r) {
            const std::string_view serial = serials[r - begin];
            if (serial.empty()) continue;
            const std::uint32_t facility = groups.facility_of[r];
            for (std::size_t slot = slots[r - begin];; slot = (slot + 1) & mask) {
                const std::uint32_t held = table[slot];
                if (held == 0) {
                    table[slot] = static_cast<std::uint32_t>(r + 1);
                    groups.first_of_serial[r] = static_cast<std::uint32_t>(r);
                    break;
                }
                const std::uint32_t first = held - 1;
                if (groups.facility_of[first] == facility &&
                    rows.cell(first, *serial_col) == serial) {
                    groups.first_of_serial[r] = first;
                    groups.serial_repeated[first] = true;
                    break;
                }
            }
        }
    }
    return groups;
}

}  // namespace kestrune
