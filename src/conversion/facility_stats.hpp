#pragma once
// Per-facility figures, the summary values derived from the mapping, and
// summarize(): the one set of figures and texts that the summary page, the
// command line and the summary sheet all show.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/output_rows.hpp"
#include "conversion/serial_groups.hpp"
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

// The same from the rows' serial grouping.
FacilityStats compute_facility_stats(const SerialGroups& groups);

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

// A facility's status as the summary table shows it, and as the summary sheet writes it.
std::string_view status_text(bool ready);        // "Ready" or "Review"
std::string_view sheet_status_text(bool ready);  // "Ready" or "Review Required"

struct FacilitySummary : FacilityEntry {
    bool ready = false;
};

struct ConversionSummary {
    std::vector<FacilitySummary> facilities;  // in FacilityStats order
    std::string mapped;                       // "8 / 10", the same for every facility
    std::string unmapped;                     // "OEM, Product Family", or "None"
    std::size_t total_rows = 0;
    std::size_t total_duplicates = 0;
    // The lines below the table, each shown only when it applies.
    std::optional<std::string> unmapped_warning;
    std::optional<std::string> duplicate_warning;
};

ConversionSummary summarize(const OutputRows& rows, const ColumnMap& col_map);

// The summary of facility figures already counted.
ConversionSummary summarize(const FacilityStats& stats, const ColumnMap& col_map);

// The summary table's columns as shown on screen and printed by the command
// line: title and width in characters.
struct SummaryColumn {
    std::string_view title;
    int chars;
};
inline constexpr std::array<SummaryColumn, 6> SUMMARY_COLUMNS = {{{"Facility / Asset", 22},
                                                                  {"Rows", 7},
                                                                  {"Fields Mapped", 14},
                                                                  {"Unmapped Mandatory", 26},
                                                                  {"Dup. Serials", 12},
                                                                  {"Status", 13}}};

// The line after a written workbook: "Exported 1,234 rows → inventory_master.xlsx".
std::string exported_text(std::size_t rows, std::string_view where);

// The first cell of the totals line, on screen and on the sheet.
inline constexpr std::string_view TOTAL_LABEL = "TOTAL";

using SummaryLine = std::array<std::string, SUMMARY_COLUMNS.size()>;

// The first cell of the line of the rows without a facility value (their
// asset name is empty), on screen and in the command line's table; the
// sheet keeps the empty name.
inline constexpr std::string_view NO_FACILITY_LABEL = "(no facility)";

// One facility's line of that table, and the TOTAL line; counts without separators.
SummaryLine summary_line(const ConversionSummary& summary, const FacilitySummary& facility);
SummaryLine total_line(const ConversionSummary& summary);

}  // namespace kestrune
