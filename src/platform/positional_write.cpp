/*
 * Writes a block at an offset and leaves the descriptor's position alone: pwrite does so by
 * itself, while on Windows the position is read, the write issued and the position restored.
 * Either way fewer bytes than asked may be written, so the caller has to continue with the rest.
 */
#include "platform/positional_write.hpp"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "platform/replace_file.hpp"
#else
#include <unistd.h>
#endif

namespace kestrune::platform {

long long write_at(int fd, const void* data, std::size_t size, std::uint64_t offset) {
#ifdef _WIN32
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // A write with an OVERLAPPED offset on a synchronous handle moves the
    // file pointer: it is put back.
    LARGE_INTEGER here{}, zero{};
    if (!SetFilePointerEx(handle, zero, &here, FILE_CURRENT)) {
        errno = errno_from_windows_error(GetLastError());
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    // WriteFile takes a 32-bit count; a 3 GiB block therefore writes at most 1 GiB per call.
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    const BOOL ok = WriteFile(handle, data, chunk, &written, &at);
    // Saved before the pointer is restored, as that call may change the last error.
    const DWORD error = ok ? 0 : GetLastError();
    SetFilePointerEx(handle, here, nullptr, FILE_BEGIN);
    if (!ok) {
        errno = errno_from_windows_error(error);
        return -1;
    }
    return written;
#else
    return ::pwrite(fd, data, size, static_cast<off_t>(offset));
#endif
}

}  // namespace kestrune::platform
