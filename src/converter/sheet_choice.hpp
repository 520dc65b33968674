#pragma once
// The file last tried on the Load page, as the sheet, header-row and
// encoding choices and the preview show it. It may differ from the accepted
// table (src_df): a refused load leaves the wizard state as it was, while
// the choices let the user try the same file another way.
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "conversion/sheet_survey.hpp"
#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"

namespace kestrune {

struct TriedSource {
    QString path;
    std::vector<SheetInfo> sheets;  // empty for a format without sheets
    ReadChoices choices;
    bool is_csv = false;
    SourceTable::Rows first_rows;  // as read, from row 1; empty when the read failed
    std::optional<std::size_t> suggested_header_row;
    std::vector<SheetSurvey> survey;  // the worksheets' sizes, when there are several
    std::string proposal;             // why the sheet read was proposed, or empty
};

// The preview shows at most this many columns of the first rows.
inline constexpr int PREVIEW_MAX_COLUMNS = 30;

}  // namespace kestrune
