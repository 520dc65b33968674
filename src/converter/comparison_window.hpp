#pragma once
// The window that lists what changed between an earlier master and the rows
// of this conversion, opened from step 4 by "Compare with a previous master…"
// and by the line that says what changed since the last master.
#include <QString>
#include <memory>
#include <string>

#include "conversion/master_compare.hpp"
#include "converter/dialogs.hpp"

class QWidget;

namespace kestrune {

// Shows `comparison` of the master at `old_path` over `parent`; its rows can
// be saved as CSV (the save dialog starting in `folder`), never over
// `keep_intact` (the register).
void show_comparison(QWidget* parent, Dialogs& dialogs,
                     std::shared_ptr<const MasterComparison> comparison, const QString& old_path,
                     const QString& folder, std::string keep_intact);

}  // namespace kestrune
