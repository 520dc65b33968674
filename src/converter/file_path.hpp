#pragma once
// The wizard's edge between the paths Qt shows and the bytes the file system
// names a file by.
#include <QString>
#include <string>

namespace kestrune {

// The bytes that name the file at `path` on disk. Qt shows a name that is not
// valid in the local encoding (a Latin-1 "Prüfung.csv" on a UTF-8 system)
// with U+FFFD for each bad byte, which cannot be turned back; such a name is
// found again as the one entry of its folder that Qt shows so. A path that
// names nothing on disk keeps its local encoding (a file to be created).
std::string file_system_path(const QString& path);

}  // namespace kestrune
