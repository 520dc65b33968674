#include "readers/io/source_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "error.hpp"

namespace kestrune {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_for_reading(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw Error("\"" + file_display_name(path) + "\" is a folder, not a file.");
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        throw Error("The file \"" + file_display_name(path) +
                    "\" could not be opened: " + std::strerror(errno) + ".");
    return f;
}

[[noreturn]] void throw_read_error(const std::string& path) {
    throw Error("The file \"" + file_display_name(path) +
                "\" could not be read: " + std::strerror(errno) + ".");
}

}  // namespace

std::string file_display_name(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

std::string read_file_bytes(const std::string& path) {
    File f = open_for_reading(path);
    std::string bytes;
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (!ec) bytes.reserve(size);
    char buffer[1 << 16];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
        bytes.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    if (std::ferror(f.get())) throw_read_error(path);
    return bytes;
}

void stream_file_bytes(const std::string& path,
                       const std::function<void(const char*, std::size_t)>& on_chunk) {
    File f = open_for_reading(path);
    std::vector<char> buffer(1 << 18);
    for (;;) {
        std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f.get());
        if (n > 0) on_chunk(buffer.data(), n);
        if (n < buffer.size()) break;
    }
    if (std::ferror(f.get())) throw_read_error(path);
}

std::string read_file_head(const std::string& path, std::size_t count) {
    File f = open_for_reading(path);
    std::string head(count, '\0');
    std::size_t n = std::fread(head.data(), 1, count, f.get());
    if (std::ferror(f.get())) throw_read_error(path);
    head.resize(n);
    return head;
}

}  // namespace kestrune
