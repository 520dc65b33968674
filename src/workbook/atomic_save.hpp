#pragma once
// Saving a file so that it appears complete or not at all.
#include <functional>
#include <string>
#include <string_view>

namespace kestrune {

// Calls `write` with the path of a fresh temporary file in the folder of
// `target`, and after it returns renames that file over `target` in one step.
// When anything fails — the folder is missing, not writable, the disk is
// full, `write` throws — the temporary file is removed, an existing `target`
// is left untouched, and kestrune::Error says why. A missing folder is not
// created. While `write` runs, exceeding the process's file-size limit makes
// writes fail (EFBIG) instead of ending the program.
void save_atomically(const std::string& target,
                     const std::function<void(const std::string& temp_path)>& write);

// A sentence for the user naming why a file operation failed with `err`
// (an errno value), e.g. "Permission denied." or "There is no space left on
// the disk."
std::string failure_reason(int err);

}  // namespace kestrune
