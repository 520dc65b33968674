// The sentence for a failed file operation (files/atomic_save.hpp), the
// same on POSIX and on Windows, whose errors arrive as errno values too
// (platform::errno_from_windows_error).
#include <cerrno>
#include <cstring>
#include <string>

#include "files/atomic_save.hpp"

namespace kestrune {

std::string failure_reason(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
            return "Permission denied.";
        case ENOSPC:
            return "There is no space left on the disk.";
#ifdef EDQUOT  // not on Windows
        case EDQUOT:
            return "The disk quota is used up.";
#endif
        case EFBIG:
            return "The file would exceed the file-size limit.";
        case EROFS:
            return "The disk is read-only.";
        case EISDIR:
            return "The path is a folder.";
        case ETXTBSY:
        case EBUSY:
            return "The file is in use by another program.";
        case ENAMETOOLONG:
            return "The file name is too long.";
        case ENOENT:
            return "The folder does not exist.";
        default:
            return std::string(std::strerror(err)) + ".";
    }
}

}  // namespace kestrune
