#pragma once
// The whole conversion as one value: what a source table becomes under the
// user's choices. Everything that shows or writes a result takes it (the
// summary page and its review, the command line's text and JSON, both sheets
// of the workbook, the problem-rows file), so no figure is counted twice and
// no two places can disagree.
#include <vector>

#include "conversion/choices.hpp"
#include "conversion/facility_stats.hpp"
#include "conversion/output_rows.hpp"
#include "conversion/problem_review.hpp"
#include "readers/source_table.hpp"
#include "work_progress.hpp"

namespace kestrune {

struct Conversion {
    // What it was made under: the mapping, the facility column or name, the
    // carried columns and how the file was read.
    ConversionChoices choices;
    // The Inventory sheet's rows, one per data row of the source.
    OutputRows rows;
    // Per facility its rows, duplicate serial numbers and readiness, the
    // totals and the warnings below the table (summary.facilities are the
    // facility statistics).
    ConversionSummary summary;
    // The problem rows in list order, numbered by the rows of the register
    // as a spreadsheet shows them (every row counts, blank or not).
    std::vector<Problem> problems;
};

// Builds the rows of `source` under `choices`, groups them by facility and
// serial number in the same pass, and counts and lists from that grouping.
// `progress`, when given, counts the rows built and can stop the work
// (Cancelled). The result holds nothing of `source`, which may go.
Conversion convert(const SourceTable& source, const ConversionChoices& choices,
                   WorkProgress* progress = nullptr);

}  // namespace kestrune
