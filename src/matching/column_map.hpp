#pragma once
// The mapping of matched fields onto source columns, with confidences.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

// From this confidence up a proposal is shown as a sure one (green); below it,
// as one for the user to check.
inline constexpr int HIGH_CONFIDENCE = 75;

// One field's mapping: a source column or none, and a confidence 0..100
// (0 whenever there is no column).
struct FieldMapping {
    std::optional<std::string> column;
    int confidence = 0;
    bool operator==(const FieldMapping&) const = default;
};

// Field name -> mapping. match_columns fills all nine matched fields; a field
// without an entry counts as having no column.
using ColumnMap = std::map<std::string, FieldMapping, std::less<>>;

// The entry of `field`, or no column with confidence 0 when there is none.
inline FieldMapping mapping_of(const ColumnMap& map, std::string_view field) {
    auto it = map.find(field);
    return it == map.end() ? FieldMapping{} : it->second;
}

// The facility column found from the names alone, or none (confidence 0).
struct FacilityMatch {
    std::optional<std::string> column;
    int confidence = 0;
    bool operator==(const FacilityMatch&) const = default;
};

}  // namespace kestrune
