#pragma once
// The user's choices for one conversion, as one value that both front ends
// build and the conversion consumes, and the rules that decide which choices
// can be offered: the wizard shows what these functions list, and the command
// line accepts only what the wizard could have been clicked into.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/output_rows.hpp"
#include "matching/column_map.hpp"
#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"

namespace kestrune {

// Everything the conversion needs besides the source table. Each member is
// one decision of the user (or its default).
struct ConversionChoices {
    // Master field -> source column and confidence, all nine matched fields.
    ColumnMap col_map;
    // Where "Asset" comes from: the facility column and the names given to its
    // values, or, when there is no facility column, one name for every row.
    std::optional<std::string> fac_col;
    int fac_confidence = 0;
    FacilityMap fac_map;
    std::string single_facility;  // trimmed
    // The columns carried through to the Inventory sheet, in source order.
    std::vector<std::string> keep_optional;
    // How the source file is read: the sheet, the header row, a CSV file's encoding.
    ReadChoices read;
};

// The facility table lists at most this many values; the rest keep their own text.
inline constexpr std::size_t MAX_LISTED_FACILITIES = 40;

// The facility texts that can be given a name: the column's distinct values
// as stored, each trimmed, blanks left out, the first MAX_LISTED_FACILITIES.
// Two stored texts that differ only in surrounding white space are listed twice.
std::vector<std::string> listed_facility_values(const SourceTable& table, std::string_view fac_col);

// The rows whose cell in `fac_col` is blank once trimmed: their asset name stays empty.
std::size_t blank_facility_rows(const SourceTable& table, std::string_view fac_col);

// The facility column `column` chosen over the `proposed` one (none: one name
// for every row): the proposed column keeps its confidence, any other column
// chosen by hand gets 100.
FacilityMatch facility_choice(const FacilityMatch& proposed,
                              const std::optional<std::string>& column);

// Every listed value named as itself: the names before the user changes any.
FacilityMap default_facility_names(const std::vector<std::string>& listed);

// A mapping list's choice, `column` or none for "(Not mapped)", against the
// mapping `before` it: the proposed column keeps its confidence, any other
// column chosen by hand gets 100.
FieldMapping hand_choice(const FieldMapping& before, const std::optional<std::string>& column);

// The columns offered for carrying through, in source order: every column
// that is neither the column of a mappable master field nor the facility column.
std::vector<std::string> carry_candidates(const std::vector<std::string>& columns,
                                          const ColumnMap& col_map,
                                          const std::optional<std::string>& fac_col);

// Whether a carry candidate starts ticked: only the Stock Quantity column does.
bool carried_by_default(std::string_view column, const ColumnMap& col_map);

// Whether a column can end up carried at all: any but the facility column.
// The tick boxes are built from the mapping as the step is shown, so a box
// ticked there stays ticked when its column is then chosen for a field.
bool can_be_carried(std::string_view column, const std::optional<std::string>& fac_col);

// The critical fields (CRITICAL_FIELDS) without a column, in their order.
std::vector<std::string_view> unmapped_critical_fields(const ColumnMap& col_map);

// The output rows of `source_df` under `choices`; `progress`, when given,
// counts the rows built and can stop the work (Cancelled).
OutputRows build_output_rows(const SourceTable& source_df, const ConversionChoices& choices,
                             WorkProgress* progress = nullptr);

}  // namespace kestrune
