#pragma once
// The readers take a path, so each fuzz input goes through one scratch file
// per process, in memory-backed /dev/shm when there is one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kestrune::fuzz {

// A path unique to this process, ending in `extension` (which picks the reader).
inline std::string scratch_path(std::string_view extension) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/kestrune-fuzz-" + std::to_string(getpid()) + std::string(extension);
}

// Replaces the file at `path` with `size` bytes from `data`; aborts on failure,
// since a fuzz run that cannot write its input tests nothing.
inline void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) ||
        std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

}  // namespace kestrune::fuzz
