#pragma once
// Which sheet of a workbook holds the register: each worksheet read once, its
// size and how well its likely header row names the master fields. A cover
// or notes sheet in front of the table should not be what the user sees
// first.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "readers/read_choices.hpp"
#include "readers/read_table.hpp"
#include "work_progress.hpp"

namespace kestrune {

struct SheetSurvey {
    std::string name;
    bool readable = false;         // false: empty, or refused by the reader
    std::size_t rows = 0;          // data rows below `header_row`
    std::size_t columns = 0;       // cells of `header_row`
    std::size_t header_row = 1;    // the row suggested as the header (1 when none is)
    int header_match = 0;          // the confidences of the fields its names match, summed
    std::size_t fields_named = 0;  // the matched fields its names match
};

// Every worksheet of `sheets` (as the file lists them; charts are passed
// over) of the opened workbook `file`. `progress` stops it with Cancelled.
std::vector<SheetSurvey> survey_sheets(RegisterFile& file, const std::vector<SheetInfo>& sheets,
                                       WorkProgress* progress = nullptr);

// The survey entry of the sheet that holds the table: among the readable
// sheets whose header matches best, the one with the most rows. None when
// no sheet's header matches any field.
std::optional<std::size_t> propose_sheet(const std::vector<SheetSurvey>& survey);

// "1,234 rows × 12 columns": a sheet's size as the sheet list shows it.
std::string sheet_size_text(const SheetSurvey& sheet);

// Why that sheet was proposed: "Sheet 'Register' proposed: it holds the
// table (1,234 rows × 12 columns; its header names 7 fields)."
std::string proposal_reason(const SheetSurvey& sheet);

}  // namespace kestrune
