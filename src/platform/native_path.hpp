#pragma once
// File names as the system wants them. The program keeps every file name as
// UTF-8; POSIX systems take those bytes as they are, Windows takes UTF-16,
// and past MAX_PATH (260, 248 for a folder) only in its extended-length form
// (\\?\C:\... or \\?\UNC\server\share\...), in which '/' is no separator.
#include <cstdio>
#include <string>
#include <string_view>

namespace kestrune::platform {

// `utf8` as UTF-16; an invalid UTF-8 sequence becomes U+FFFD.
std::u16string utf16_from_utf8(std::string_view utf8);
// `utf16` as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8_from_utf16(std::u16string_view utf16);

// The extended-length form of an absolute Windows path (drive or UNC) of 248
// characters or more, with '/' turned into '\'; other paths, and paths
// already in that form, are returned as they are.
std::u16string extended_length_path(std::u16string path);

#ifdef _WIN32
// `utf8` as the name Windows' wide calls take: UTF-16, absolute, and in the
// extended-length form when long.
std::wstring windows_name(const std::string& utf8);
#endif

// Opens `utf8` like std::fopen (always binary on Windows); nullptr and errno
// on failure.
std::FILE* open_file(const std::string& utf8, const char* mode);

// Opens `utf8` read-only for the readers: close-on-exec and non-blocking on
// POSIX (a path that turned into a pipe does not wait for its writer),
// binary and not inherited on Windows. A descriptor, or -1 and errno.
int open_for_reading(const std::string& utf8);

}  // namespace kestrune::platform
