#pragma once
// Reading the user's file from disk, with messages that name it. Only regular
// files are read: a pipe, socket or device is refused before it is opened for
// reading, so nothing is read twice, nothing waits for a writer, and no
// endless stream fills memory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrune {

// The whole file. Throws kestrune::Error when it cannot be opened or read.
std::string read_file_bytes(const std::string& path);

// How much a text file (CSV, tab text) may hold, checked as it is read.
struct TextFileLimits {
    std::uint64_t max_bytes;
    std::uint64_t max_line_bytes;  // bytes between two line breaks
};

// The whole file, refused (kestrune::Error) as soon as it is known to pass
// `limits`: by its size before a byte is read, or by what has been read.
std::string read_text_file(const std::string& path, const TextFileLimits& limits);

// The whole file in memory of its own, for a reader that goes through it
// from start to end: the part it is done with can be given back, so a big
// file does not sit in memory whole beside the table made of it.
class FileText {
  public:
    // Throws kestrune::Error when the file cannot be opened or read, or as
    // soon as it is known to pass `limits`, as read_text_file does.
    FileText(const std::string& path, const TextFileLimits& limits);
    ~FileText();
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;

    std::string_view text() const { return {data_, size_}; }

    // Gives back the memory of the bytes before `offset`, which must not be
    // read again (they read as zeros), by 2 MB at a time: cheap to call often.
    void release_before(std::size_t offset);

  private:
    std::string copy_;  // a file whose size is not known up front (a pipe)
    char* mapping_ = nullptr;
    std::size_t mapped_bytes_ = 0;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t released_ = 0;  // bytes from the start given back
};

// The whole file, handed to `on_chunk` piece by piece, for readers that
// stream. Throws kestrune::Error when it cannot be opened or read.
void stream_file_bytes(const std::string& path,
                       const std::function<void(const char*, std::size_t)>& on_chunk);

// At most `count` bytes from the start of the file (fewer when it is shorter).
std::string read_file_head(const std::string& path, std::size_t count);

// The file's name without its folder, for messages.
std::string file_display_name(const std::string& path);

}  // namespace kestrune
