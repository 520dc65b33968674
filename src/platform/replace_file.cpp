/*
 * Puts a finished temporary file in the place of its target and reports failure as an errno value.
 * POSIX needs a single rename; Windows picks a call by whether the target exists, falls back to a
 * plain move, and repeats the whole choice while the target is busy. Windows error codes leave
 * through errno_from_windows_error.
 */
#include "platform/replace_file.hpp"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "platform/native_path.hpp"
#endif

namespace kestrune::platform {

// The codes are written as numbers because this function is also compiled where windows.h is not
// included. Code 0 would give EIO too, so call it only after a failure.
int errno_from_windows_error(unsigned long code) {
    switch (code) {
        case 5:     // ERROR_ACCESS_DENIED
        case 1314:  // ERROR_PRIVILEGE_NOT_HELD
            return EACCES;
        case 112:  // ERROR_DISK_FULL
        case 39:   // ERROR_HANDLE_DISK_FULL
            return ENOSPC;
        case 32:    // ERROR_SHARING_VIOLATION
        case 33:    // ERROR_LOCK_VIOLATION
        case 1175:  // ERROR_UNABLE_TO_REMOVE_REPLACED
        case 1176:  // ERROR_UNABLE_TO_MOVE_REPLACEMENT
        case 1177:  // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2
            return EBUSY;
        case 2:  // ERROR_FILE_NOT_FOUND
        case 3:  // ERROR_PATH_NOT_FOUND
            return ENOENT;
        case 19:  // ERROR_WRITE_PROTECT
            return EROFS;
        case 206:  // ERROR_FILENAME_EXCED_RANGE
            return ENAMETOOLONG;
        case 80:   // ERROR_FILE_EXISTS
        case 183:  // ERROR_ALREADY_EXISTS
            return EEXIST;
        default:
            return EIO;
    }
}

#ifdef _WIN32

int replace_file(const std::string& temp, const std::string& target) {
    const std::wstring from = windows_name(temp), to = windows_name(target);
    DWORD error = 0;
    // Twenty attempts with 19 pauses of 50 ms wait 950 ms in all, besides the time the calls take.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt > 0) Sleep(50);
        // Asked anew on each attempt, since the target may appear or vanish during the pause.
        const bool exists = GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES;
        const BOOL done =
            exists ? ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                  REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                  nullptr, nullptr)
                   : MoveFileExW(from.c_str(), to.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (done) return 0;
        error = GetLastError();
        // ReplaceFileW refuses some targets (another volume's, or a file
        // system without the support): the plain move still replaces it.
        if (exists && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION &&
            error != ERROR_ACCESS_DENIED && error != ERROR_UNABLE_TO_REMOVE_REPLACED) {
            if (MoveFileExW(from.c_str(), to.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return 0;
            // The move's own error now decides whether to try again.
            error = GetLastError();
        }
        // Only errors that a wait can cure lead to another attempt; access denied, for one, ends
        // the loop at once.
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION &&
            error != ERROR_UNABLE_TO_REMOVE_REPLACED)
            break;
    }
    return errno_from_windows_error(error);
}

#else

int replace_file(const std::string& temp, const std::string& target) {
    return std::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

#endif

}  // namespace kestrune::platform
