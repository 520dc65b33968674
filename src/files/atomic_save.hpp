#pragma once
// Saving a file so that it appears complete or not at all.
#include <functional>
#include <string>
#include <string_view>

namespace kestrune {

// Calls `write` with a fresh temporary file, open for writing, in the folder
// of the file to be replaced, and after it returns renames that file over it
// in one step. The file replaced is `target`, or the file its symbolic links
// lead to; the links stay as they are. A replaced file's permissions (and its
// group, where the system allows) pass on to the new one.
//
// Refused before anything is written, with kestrune::Error saying why: an
// empty name, a missing folder (never created), a target that exists but is
// not a regular file (a folder, a named pipe, a socket, a device), a
// read-only target, and a target that is the same file as `keep_intact`
// (when given; typically the file being converted), under whatever name.
//
// When anything fails — the folder is not writable, the disk is full,
// `write` throws — the temporary file is removed, an existing target is left
// untouched, and kestrune::Error says why. While `write` runs, exceeding the
// process's file-size limit makes writes fail (EFBIG) instead of ending the
// program.
//
// The temporary file is named ".NAME.XXXXXX": a dot, the target's name (cut
// short when needed so that the whole fits wherever the target's name
// fits), a dot and six random characters.
void save_atomically(const std::string& target, const std::string& keep_intact,
                     const std::function<void(int fd)>& write);

// Refuses `target` as save_atomically would before writing anything, with
// the same kestrune::Error, and writes nothing: for checking every file a
// command will write before it writes the first.
void check_save_target(const std::string& target, const std::string& keep_intact);

// save_atomically with `text` as the whole file.
void save_text_atomically(const std::string& target, const std::string& keep_intact,
                          std::string_view text);

// Removes the temporary file of every save in progress, which then fails
// when it tries to finish. Only calls unlink(), so it may be called from a
// signal handler (which then ends the program), and from any thread, e.g.
// when the window is closed during an export.
void remove_unfinished_saves() noexcept;

// A sentence for the user naming why a file operation failed with `err`
// (an errno value), e.g. "Permission denied." or "There is no space left on
// the disk."
std::string failure_reason(int err);

}  // namespace kestrune
