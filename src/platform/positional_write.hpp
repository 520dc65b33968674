#pragma once
// Writing at a given offset of an open file without moving its position, as
// pwrite(2) does: the ZIP writer fills in a header after the data behind it.
#include <cstddef>
#include <cstdint>

namespace kestrune::platform {

// Writes up to `size` bytes at `offset`; the bytes written, or -1 and errno.
// The descriptor's position for the next write() stays where it was.
long long write_at(int fd, const void* data, std::size_t size, std::uint64_t offset);

}  // namespace kestrune::platform
