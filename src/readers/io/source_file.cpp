#include "readers/io/source_file.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

FileText::FileText(const std::string& path) {
    File f = open_for_reading(path);
    struct stat st {};
    if (fstat(fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        void* memory =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            mapping_ = static_cast<char*>(memory);
            mapped_bytes_ = size;
            // A file that shrinks meanwhile is read as far as it goes.
            size_ = std::fread(mapping_, 1, size, f.get());
            if (std::ferror(f.get())) {
                munmap(mapping_, mapped_bytes_);
                throw_read_error(path);
            }
            data_ = mapping_;
            return;
        }
    }
    copy_ = read_file_bytes(path);
    data_ = copy_.data();
    size_ = copy_.size();
}

FileText::~FileText() {
    if (mapping_) munmap(mapping_, mapped_bytes_);
}

void FileText::release_before(std::size_t offset) {
    if (!mapping_) return;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t whole_pages = offset / page * page;
    if (whole_pages > 0) madvise(mapping_, whole_pages, MADV_DONTNEED);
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
