#pragma once
// The last step of an atomic save: the finished temporary file takes the
// place of the target in one step, or nothing changes.
#include <string>

namespace kestrune::platform {

// Moves `temp` over `target` (both UTF-8, in the same folder): on POSIX
// rename(2); on Windows ReplaceFileW when `target` exists — the target keeps
// its attributes, security descriptor and creation time, as a rename over it
// keeps the permissions atomic_save passes on — and MoveFileExW
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) when it does not. A
// target held open by another program (a sharing violation, often a virus
// scanner's brief look) is tried again for up to a second. Returns 0 or an
// errno value; on failure `target` is as it was and `temp` is still there.
int replace_file(const std::string& temp, const std::string& target);

// The errno value for a Windows error code (GetLastError()), for the
// sentences of failure_reason(): EACCES, ENOSPC, EBUSY, ENOENT, EROFS,
// ENAMETOOLONG, EEXIST; EIO for the others.
int errno_from_windows_error(unsigned long code);

}  // namespace kestrune::platform
