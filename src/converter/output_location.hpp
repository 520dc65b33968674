#pragma once
// Where the workbook is written: the folder offered when the user has not
// chosen one, and what a typed path means.
#include <QString>

namespace kestrune {

// The platform's desktop folder; where it does not exist, the documents
// folder; where that does not exist either, the home folder.
QString default_save_folder();

// `typed` as a file path: a relative one is taken in the folder of
// `source_path`, the register loaded (the working folder when none is).
QString resolve_output_path(const QString& typed, const QString& source_path);

}  // namespace kestrune
