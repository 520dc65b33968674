/*
 * Counts rows and repeated serial numbers per facility and turns the counts and the mapping into
 * the texts of the summary table. The figures come from the serial grouping; summarize combines
 * them with the mapping, and the line functions only format what it stored. The overloads that
 * take rows do the grouping themselves, so a caller that already has groups or figures saves a
 * pass by handing those over.
 */
#include "conversion/facility_stats.hpp"

#include "conversion/serial_groups.hpp"
#include "matching/vocabulary.hpp"
#include "text/number_text.hpp"

namespace kestrune {

// The mapping does not enter the figures; it is taken so that every caller
// passes the same things to the statistics and to the summary values.
FacilityStats compute_facility_stats(const OutputRows& rows, const ColumnMap& /*col_map*/) {
    return compute_facility_stats(group_serials(rows));
}

FacilityStats compute_facility_stats(const SerialGroups& groups) {
    FacilityStats stats;
    stats.reserve(groups.facilities.size());
    // One entry per facility in the grouping's order, so that a facility number from facility_of
    // is also the index into stats.
    for (const std::string& asset : groups.facilities) stats.push_back({asset, 0, 0});
    for (std::size_t r = 0; r < groups.facility_of.size(); ++r) {
        FacilityEntry& entry = stats[groups.facility_of[r]];
        ++entry.count;
        // Each marked row adds one. For the figure to mean distinct serial numbers, the grouping
        // has to mark one row per repeated serial: three rows with the same serial need one mark
        // to give 1.
        if (groups.serial_repeated[r]) ++entry.duplicates;
    }
    return stats;
}

std::vector<std::string_view> unmapped_mandatory_fields(const ColumnMap& col_map) {
    std::vector<std::string_view> unmapped;
    for (std::string_view field : MAPPABLE_FIELDS)
        if (!mapping_of(col_map, field).column) unmapped.push_back(field);
    return unmapped;
}

std::string unmapped_fields_text(const ColumnMap& col_map) {
    std::string text;
    for (std::string_view field : unmapped_mandatory_fields(col_map)) {
        if (!text.empty()) text += ", ";
        text += field;
    }
    return text.empty() ? "None" : text;
}

int mapped_count(const ColumnMap& col_map) {
    // A mandatory field outside MAPPABLE_FIELDS cannot turn up as unmapped and so counts as
    // mapped. With ten mandatory fields, two unmapped ones give 8.
    return static_cast<int>(MANDATORY_FIELDS.size() - unmapped_mandatory_fields(col_map).size());
}

std::string mapped_count_text(const ColumnMap& col_map) {
    return std::to_string(mapped_count(col_map)) + " / " + std::to_string(MANDATORY_FIELDS.size());
}

bool is_ready(const ColumnMap& col_map, const FacilityEntry& facility) {
    // The mapping half is the same for all facilities: a single unmapped field keeps every one of
    // them from being ready.
    return unmapped_mandatory_fields(col_map).empty() && facility.duplicates == 0;
}

std::string_view status_text(bool ready) { return ready ? "Ready" : "Review"; }

// The longer wording has 15 characters, more than the 13 of the on-screen Status column.
std::string_view sheet_status_text(bool ready) { return ready ? "Ready" : "Review Required"; }

ConversionSummary summarize(const OutputRows& rows, const ColumnMap& col_map) {
    return summarize(compute_facility_stats(rows, col_map), col_map);
}

ConversionSummary summarize(const FacilityStats& stats, const ColumnMap& col_map) {
    ConversionSummary summary;
    summary.mapped = mapped_count_text(col_map);
    summary.unmapped = unmapped_fields_text(col_map);
    for (const FacilityEntry& entry : stats) {
        summary.facilities.push_back({entry, is_ready(col_map, entry)});
        summary.total_rows += entry.count;
        // A sum over facilities: a serial number repeated within each of two facilities adds 2.
        summary.total_duplicates += entry.duplicates;
    }
    // Asks the mapping again because summary.unmapped is not empty when nothing is unmapped; it
    // then reads "None".
    if (!unmapped_mandatory_fields(col_map).empty())
        summary.unmapped_warning = "⚠  Unmapped fields: " + summary.unmapped +
                                   "  — these columns will be blank in the output.";
    if (summary.total_duplicates != 0)
        summary.duplicate_warning = "⚠  " + std::to_string(summary.total_duplicates) +
                                    " duplicate serial number(s) detected. Review before "
                                    "uploading.";
    return summary;
}

SummaryLine summary_line(const ConversionSummary& summary, const FacilitySummary& facility) {
    // Only the shown line gets the label; the summary keeps the empty name. The values must stand
    // in the order of SUMMARY_COLUMNS, which the compiler does not check as all are strings.
    return {facility.asset.empty() ? std::string(NO_FACILITY_LABEL) : facility.asset,
            std::to_string(facility.count),
            summary.mapped,
            summary.unmapped,
            std::to_string(facility.duplicates),
            std::string(status_text(facility.ready))};
}

std::string exported_text(std::size_t rows, std::string_view where) {
    return "Exported " + text::with_thousands(rows) + " rows → " + std::string(where);
}

SummaryLine total_line(const ConversionSummary& summary) {
    // Mapping and status are not sums, so their cells stay empty but still hold their places,
    // keeping the duplicates in the fifth column.
    return {std::string(TOTAL_LABEL),
            std::to_string(summary.total_rows),
            "",
            "",
            std::to_string(summary.total_duplicates),
            ""};
}

}  // namespace kestrune
