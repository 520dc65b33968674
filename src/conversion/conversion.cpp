#include "conversion/conversion.hpp"

#include "conversion/serial_groups.hpp"

namespace kestrune {

Conversion convert(const SourceTable& source, const ConversionChoices& choices,
                   WorkProgress* progress) {
    Conversion result;
    result.choices = choices;
    SerialGrouper grouper(source.row_count());
    result.rows = build_output_rows(source, choices.col_map, choices.fac_col, choices.fac_map,
                                    choices.single_facility, choices.keep_optional, progress,
                                    &grouper);
    const SerialGroups groups = grouper.take();
    result.summary = summarize(compute_facility_stats(groups), choices.col_map);
    result.problems =
        list_problem_rows(result.rows, groups, choices.col_map, source.row_numbers());
    return result;
}

}  // namespace kestrune
