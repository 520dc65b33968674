/*
 * Reads each worksheet once as a table headed by row 1, measures it and scores its likely header.
 * survey_sheets() makes one entry per worksheet, and propose_sheet() returns an index into that
 * list, not into the workbook's own list of sheets. The two text functions put an entry into
 * words.
 */
#include "conversion/sheet_survey.hpp"

#include <exception>

#include "conversion/load_checks.hpp"
#include "conversion/loader.hpp"
#include "error.hpp"
#include "matching/matcher.hpp"
#include "text/number_text.hpp"

namespace kestrune {

std::vector<SheetSurvey> survey_sheets(RegisterFile& file, const std::vector<SheetInfo>& sheets,
                                       WorkProgress* progress) {
    std::vector<SheetSurvey> survey;
    for (const SheetInfo& sheet : sheets) {
        if (sheet.kind != SheetKind::worksheet) continue;
        SheetSurvey entry{sheet.name};
        SourceTable table;
        try {
            table = read_source_table(file, ReadChoices{sheet.name, 1, {}}, progress);
        } catch (const Error&) {
            // An empty or unreadable sheet is listed, never proposed.
            survey.push_back(entry);
            continue;
        }
        const SourceTable::Rows& first = table.first_rows();
        entry.header_row = suggest_header_row(first).value_or(1);
        // `header_row` counts from 1. With no rows at all, the fallback 1 is past the end,
        // `columns` stays 0 and the sheet counts as unreadable.
        if (entry.header_row <= first.size()) {
            const std::vector<std::string>& names = first[entry.header_row - 1];
            entry.columns = names.size();
            for (const auto& [field, mapping] : match_columns(names)) {
                entry.header_match += mapping.confidence;
                entry.fields_named += mapping.column ? 1 : 0;
            }
        }
        // The table's rows are those below row 1.
        const std::size_t below_row_one = table.row_count();
        // With 10 rows below row 1 and the header in row 3, 10 + 1 - 3 gives 8. The test comes
        // first because the unsigned subtraction would wrap below zero.
        entry.rows =
            below_row_one + 1 >= entry.header_row ? below_row_one + 1 - entry.header_row : 0;
        entry.readable = entry.columns > 0;
        survey.push_back(std::move(entry));
    }
    return survey;
}

std::optional<std::size_t> propose_sheet(const std::vector<SheetSurvey>& survey) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < survey.size(); ++i) {
        const SheetSurvey& s = survey[i];
        if (!s.readable || s.fields_named == 0) continue;
        // Rows only decide between equal header matches; on a full tie the earlier sheet stays.
        if (!best || s.header_match > survey[*best].header_match ||
            (s.header_match == survey[*best].header_match && s.rows > survey[*best].rows))
            best = i;
    }
    return best;
}

std::string sheet_size_text(const SheetSurvey& sheet) {
    return text::counted(sheet.rows, "row", "rows") + " × " +
           text::counted(sheet.columns, "column", "columns");
}

std::string proposal_reason(const SheetSurvey& sheet) {
    return "Sheet '" + sheet.name + "' proposed: it holds the table (" + sheet_size_text(sheet) +
           "; its header names " + text::counted(sheet.fields_named, "field", "fields") + ").";
}

}  // namespace kestrune
