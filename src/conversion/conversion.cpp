#include "conversion/conversion.hpp"

#include <new>
#include <stdexcept>

#include "conversion/messages.hpp"
#include "conversion/serial_groups.hpp"
#include "error.hpp"

namespace kestrune {

namespace {

Conversion convert_rows(const SourceTable& source, const ConversionChoices& choices,
                        WorkProgress* progress) {
    Conversion result;
    result.choices = choices;
    result.rows = build_output_rows(source, choices.col_map, choices.fac_col, choices.fac_map,
                                    choices.single_facility, choices.keep_optional, progress);
    const SerialGroups groups = group_serials(result.rows);
    result.summary = summarize(compute_facility_stats(groups), choices.col_map);
    result.problems =
        list_problem_rows(result.rows, groups, choices.col_map, source.row_numbers());
    return result;
}

}  // namespace

Conversion convert(const SourceTable& source, const ConversionChoices& choices,
                   WorkProgress* progress) {
    try {
        return convert_rows(source, choices, progress);
    } catch (const std::bad_alloc&) {
        throw Error(CONVERT_OUT_OF_MEMORY_MESSAGE);
    } catch (const std::length_error&) {
        throw Error(CONVERT_OUT_OF_MEMORY_MESSAGE);
    }
}

}  // namespace kestrune
