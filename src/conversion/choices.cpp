/*
 * Works out which facility values, columns and fields can be offered for a conversion, what a
 * choice starts out as, and passes the finished choices to the row builder. The functions share no
 * state: each answer comes from the table, columns or mapping passed in, so a list made before the
 * mapping changed has to be asked for again. A missing choice is an empty optional, which compares
 * unequal to every column name.
 */
#include "conversion/choices.hpp"

#include "matching/vocabulary.hpp"
#include "text/text_numbers.hpp"
#include "text/utf8.hpp"

namespace kestrune {

std::vector<std::string> listed_facility_values(const SourceTable& table,
                                                std::string_view fac_col) {
    std::vector<std::string> listed;
    const std::optional<std::size_t> col = table.column_index(fac_col);
    if (!col) return listed;
    // Stops at the last listed value: choosing a column of a large register
    // on step 2 need not gather all its texts.
    text::TextNumbers seen;
    for (std::size_t r = 0; r < table.row_count() && listed.size() < MAX_LISTED_FACILITIES; ++r) {
        const std::string_view value = table.cell(r, *col);
        // Repeats are recognised by the stored text, before trimming: the cells "A", "A ", "A"
        // give "A" twice, and the third cell is skipped.
        if (!seen.insert(value).second) continue;
        const std::string_view name = text::trim(value);
        // Blanks are not added, so they use up none of the MAX_LISTED_FACILITIES places.
        if (!name.empty()) listed.emplace_back(name);
    }
    return listed;
}

std::size_t blank_facility_rows(const SourceTable& table, std::string_view fac_col) {
    const std::optional<std::size_t> col = table.column_index(fac_col);
    if (!col) return 0;
    std::size_t blank = 0;
    for (std::size_t r = 0; r < table.row_count(); ++r)
        if (text::trim(table.cell(r, *col)).empty()) ++blank;
    return blank;
}

FacilityMatch facility_choice(const FacilityMatch& proposed,
                              const std::optional<std::string>& column) {
    if (!column) return FacilityMatch{};
    // Choosing the proposed column again returns the proposal whole, so its confidence survives
    // the round trip through the list.
    if (proposed.column == column) return proposed;
    return FacilityMatch{column, 100};
}

FacilityMap default_facility_names(const std::vector<std::string>& listed) {
    FacilityMap names;
    // Names that trimming made equal share one key here, so the map can be smaller than the list.
    for (const std::string& value : listed) names[value] = value;
    return names;
}

FieldMapping hand_choice(const FieldMapping& before, const std::optional<std::string>& column) {
    if (!column) return FieldMapping{};
    if (before.column == column) return before;
    return FieldMapping{column, 100};
}

std::vector<std::string> carry_candidates(const std::vector<std::string>& columns,
                                          const ColumnMap& col_map,
                                          const std::optional<std::string>& fac_col) {
    std::vector<std::string> offered;
    for (const std::string& column : columns) {
        bool used = fac_col == column;
        for (std::string_view field : MAPPABLE_FIELDS)
            used = used || mapping_of(col_map, field).column == column;
        if (!used) offered.push_back(column);
    }
    return offered;
}

bool carried_by_default(std::string_view column, const ColumnMap& col_map) {
    // With Stock Quantity unmapped the comparison is with an empty optional, and no column starts
    // ticked.
    return mapping_of(col_map, STOCK_QUANTITY).column == column;
}

bool can_be_carried(std::string_view column, const std::optional<std::string>& fac_col) {
    return fac_col != column;
}

std::vector<std::string_view> unmapped_critical_fields(const ColumnMap& col_map) {
    std::vector<std::string_view> missing;
    for (std::string_view field : CRITICAL_FIELDS)
        if (!mapping_of(col_map, field).column) missing.push_back(field);
    return missing;
}

OutputRows build_output_rows(const SourceTable& source_df, const ConversionChoices& choices,
                             WorkProgress* progress) {
    // The facility confidence and the read choices play no part in building rows.
    return build_output_rows(source_df, choices.col_map, choices.fac_col, choices.fac_map,
                             choices.single_facility, choices.keep_optional, progress);
}

}  // namespace kestrune
