#pragma once
// Per-facility figures and the summary values derived from the mapping.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/output_rows.hpp"
#include "matching/column_map.hpp"

namespace kestrune {

struct FacilityEntry {
    std::string asset;           // the asset name, possibly empty
    std::size_t count = 0;       // rows with this asset name
    std::size_t duplicates = 0;  // distinct non-empty serial numbers in two or more of them
    bool operator==(const FacilityEntry&) const = default;
};

// One entry per asset name, in order of first appearance in the rows.
using FacilityStats = std::vector<FacilityEntry>;

FacilityStats compute_facility_stats(const OutputRows& rows, const ColumnMap& col_map);

// The mappable master fields without a column, in MANDATORY_FIELDS order.
std::vector<std::string_view> unmapped_mandatory_fields(const ColumnMap& col_map);

// The unmapped mandatory fields as shown to the user: "OEM, Product Family", or "None".
std::string unmapped_fields_text(const ColumnMap& col_map);

// 10 minus the number of unmapped mandatory fields.
int mapped_count(const ColumnMap& col_map);

// The mapped count as shown to the user: "8 / 10".
std::string mapped_count_text(const ColumnMap& col_map);

// No unmapped mandatory field and no duplicated serial number.
bool is_ready(const ColumnMap& col_map, const FacilityEntry& facility);

}  // namespace kestrune
