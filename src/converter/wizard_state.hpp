#pragma once
// What the four steps carry from one to the next, for the life of the window:
// the loaded register, the conversion's choices as the steps make them, and
// the values shown by the widgets of several showings of a page.
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/choices.hpp"
#include "conversion/conversion.hpp"
#include "converter/bound.hpp"
#include "converter/sheet_choice.hpp"
#include "readers/source_table.hpp"

namespace kestrune {

struct WizardState {
    // Set together by an accepted load.
    BoundText src_file_path;
    std::optional<SourceTable> src_df;
    std::vector<std::string> src_headers;
    // Every choice of the conversion: choices.read is how src_df was read;
    // the steps fill in the rest (col_map, fac_col, fac_confidence, fac_map,
    // single_facility, keep_optional).
    ConversionChoices choices;
    // The one facility name as typed; choices.single_facility is it trimmed.
    BoundText single_fac;
    // Column -> tick box of the columns to carry through; an earlier
    // showing's selection stays when a showing lists no column.
    std::vector<std::pair<std::string, std::unique_ptr<BoundFlag>>> carry_vars;
    BoundText out_path_var;
    // The conversion built on entering step 4 — its rows, figures and problem
    // rows — which the summary page, the review and its CSV and the export all
    // read; shared with the dialogs that show it.
    std::shared_ptr<const Conversion> _conversion;
    // The file last tried on step 1, which a refused load leaves differing from src_df.
    std::optional<TriedSource> _tried;
    // The output path whose replacing was agreed to for the register loaded.
    QString _confirmed_output;
};

}  // namespace kestrune
