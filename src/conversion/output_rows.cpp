#include "conversion/output_rows.hpp"

#include <charconv>
#include <unordered_set>

#include "conversion/serial_groups.hpp"
#include "matching/vocabulary.hpp"
#include "text/utf8.hpp"

namespace kestrune {

std::vector<std::string> inventory_columns(const std::vector<std::string>& keep_optional) {
    std::vector<std::string> columns(MANDATORY_FIELDS.begin(), MANDATORY_FIELDS.end());
    std::unordered_set<std::string_view> seen(MANDATORY_FIELDS.begin(), MANDATORY_FIELDS.end());
    for (const std::string& name : keep_optional)
        if (seen.insert(name).second) columns.push_back(name);
    return columns;
}

OutputRows build_output_rows(const SourceTable& source_df, const ColumnMap& col_map,
                             const std::optional<std::string>& fac_col, const FacilityMap& fac_map,
                             std::string_view single_facility,
                             const std::vector<std::string>& keep_optional,
                             WorkProgress* progress, SerialGrouper* grouper) {
    // Carried names that are not columns of the table hold nothing, so they
    // get no column here; the sheet still shows their header.
    std::vector<std::string> columns = inventory_columns(keep_optional);
    std::erase_if(columns, [&](const std::string& name) {
        return !is_master_field(name) && !source_df.has_column(name);
    });
    OutputRows rows(std::move(columns));
    const std::size_t width = rows.column_count();
    constexpr std::size_t ASSET_COL = 0, SAMPLE_ID_COL = 1;

    // Where one output value comes from: a source column, or nothing.
    using Source = std::optional<std::size_t>;
    // Resolve every output value to a source column once, in the order the
    // values are decided: facility, mapped fields, then carried columns.
    const Source facility_source = fac_col ? source_df.column_index(*fac_col) : std::nullopt;
    std::vector<Source> sources(width);
    for (std::size_t i = 0; i < MAPPABLE_FIELDS.size(); ++i) {
        const FieldMapping m = mapping_of(col_map, MAPPABLE_FIELDS[i]);
        if (m.column) sources[2 + i] = source_df.column_index(*m.column);
    }
    for (const std::string& name : keep_optional) {
        if (name == SAMPLE_ID) continue;  // the row number always wins
        Source src = source_df.column_index(name);
        if (src) sources[*rows.column_index(name)] = src;
    }
    const bool asset_carried = sources[ASSET_COL].has_value();

    rows.reserve(source_df.row_count() * width, source_df.text_bytes());
    std::vector<std::string_view> values(width);
    char number[24];
    if (progress) progress->start(source_df.row_count());
    for (std::size_t r = 0; r < source_df.row_count(); ++r) {
        advance(progress);
        for (std::size_t c = 0; c < width; ++c)
            values[c] =
                sources[c] ? text::trim(source_df.cell(r, *sources[c])) : std::string_view{};
        if (!asset_carried) {
            if (facility_source) {
                std::string_view facility = text::trim(source_df.cell(r, *facility_source));
                auto named = fac_map.find(facility);
                values[ASSET_COL] = named == fac_map.end() ? facility : std::string_view(named->second);
            } else {
                values[ASSET_COL] = single_facility;
            }
        }
        auto end = std::to_chars(number, number + sizeof number, OutputRows::sample_id(r)).ptr;
        values[SAMPLE_ID_COL] = std::string_view(number, end - number);
        rows.append_row(values);
        if (grouper) grouper->add(rows, r);
    }
    return rows;
}

}  // namespace kestrune
