#pragma once
// Reading the user's file from disk, with messages that name it.
#include <cstddef>
#include <functional>
#include <string>

namespace kestrune {

// The whole file. Throws kestrune::Error when it cannot be opened or read.
std::string read_file_bytes(const std::string& path);

// The whole file, handed to `on_chunk` piece by piece, for readers that
// stream. Throws kestrune::Error when it cannot be opened or read.
void stream_file_bytes(const std::string& path,
                       const std::function<void(const char*, std::size_t)>& on_chunk);

// At most `count` bytes from the start of the file (fewer when it is shorter).
std::string read_file_head(const std::string& path, std::size_t count);

// The file's name without its folder, for messages.
std::string file_display_name(const std::string& path);

}  // namespace kestrune
