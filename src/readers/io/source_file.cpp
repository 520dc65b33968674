#include "readers/io/source_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "platform/native_path.hpp"
#include "readers/refusals.hpp"

namespace kestrune {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void refuse_not_a_file(const std::string& path, mode_t mode) {
    const std::string name = "\"" + file_display_name(path) + "\" is ";
    if (S_ISDIR(mode)) throw Error(name + "a folder, not a file.");
    const char* what = S_ISFIFO(mode)   ? "a pipe"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                                        : "a special file";
    throw Error(name + what + ", not a file. Save the register to a file and load that file.");
}

[[noreturn]] void throw_open_error(const std::string& path) {
    throw Error("The file \"" + file_display_name(path) +
                "\" could not be opened: " + std::strerror(errno) + ".");
}

// Only regular files: a pipe read to sniff its head could not be read again,
// opening one would wait for its writer, and a device never ends.
File open_for_reading(const std::string& path) {
    struct stat st {};
    // Looked at before opening: a socket cannot be opened, a pipe would block.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) refuse_not_a_file(path, st.st_mode);
    // Non-blocking in case the path became a pipe since; no effect on a file.
    const int fd = platform::open_for_reading(path);
    if (fd < 0) throw_open_error(path);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        refuse_not_a_file(path, st.st_mode);
    }
    File f(fdopen(fd, "rb"));
    if (!f) {
        close(fd);
        throw_open_error(path);
    }
    return f;
}

std::uint64_t size_of(std::FILE* f) {
    struct stat st {};
    return fstat(fileno(f), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

[[noreturn]] void throw_read_error(const std::string& path) {
    throw Error("The file \"" + file_display_name(path) +
                "\" could not be read: " + std::strerror(errno) + ".");
}

// The length of the line a read has reached, chunk by chunk; LF and CR
// each end a line, as they do for the text readers.
class LineLength {
  public:
    // `so_far`: what was read before, whose last line is still under way.
    LineLength(std::uint64_t max, std::string_view so_far)
        : max_(max), run_(bytes_after_last_break(so_far.data(), so_far.size())) {}

    // False when `data` takes a line past the maximum.
    bool fits(const char* data, std::size_t size) {
        const char* end = data + size;
        const char* at = next_break(data, end);
        if (at == end) return (run_ += size) <= max_;
        if (run_ + static_cast<std::uint64_t>(at - data) > max_) return false;
        // Lines inside one chunk are shorter than it: only a maximum below
        // the chunk's size needs to look at them.
        for (const char* next = at; size > max_ && next != end; at = next) {
            next = next_break(at + 1, end);
            if (static_cast<std::uint64_t>(next - at - 1) > max_) return false;
        }
        run_ = bytes_after_last_break(data, size);
        return true;
    }

  private:
    static const char* next_break(const char* from, const char* end) {
        const auto size = static_cast<std::size_t>(end - from);
        const void* lf = std::memchr(from, '\n', size);
        const void* cr = std::memchr(
            from, '\r', lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : size);
        return static_cast<const char*>(cr ? cr : lf ? lf : end);
    }
    static std::size_t bytes_after_last_break(const char* data, std::size_t size) {
        const auto* lf = static_cast<const char*>(memrchr(data, '\n', size));
        const char* after = lf ? lf + 1 : data;
        const auto* cr = static_cast<const char*>(
            memrchr(after, '\r', static_cast<std::size_t>(data + size - after)));
        if (cr) after = cr + 1;
        return static_cast<std::size_t>(data + size - after);
    }

    std::uint64_t max_;
    std::uint64_t run_ = 0;
};

// The limits of a text file: its size before it is read, then each piece
// as it comes.
class TextReadCheck {
  public:
    TextReadCheck(const TextFileLimits& limits, std::uint64_t file_size) : limits_(limits) {
        if (file_size > limits.max_bytes)
            throw Error(too_much_text_message("file", limits.max_bytes));
    }

    // `data` comes after `before`, all that was read so far.
    void piece(std::string_view before, const char* data, std::size_t size) {
        if (before.size() + size > limits_.max_bytes)
            throw Error(too_much_text_message("file", limits_.max_bytes));
        // Lines are looked at only once the file is longer than a line may be.
        if (before.size() + size > limits_.max_line_bytes) {
            if (!line_) line_.emplace(limits_.max_line_bytes, before);
            if (!line_->fits(data, size))
                throw Error(line_too_long_message(limits_.max_line_bytes));
        }
    }

  private:
    TextFileLimits limits_;
    std::optional<LineLength> line_;
};

}  // namespace

std::string file_display_name(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

std::string read_file_bytes(const std::string& path) {
    File f = open_for_reading(path);
    std::string bytes;
    bytes.reserve(size_of(f.get()));
    char buffer[1 << 16];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
        bytes.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    if (std::ferror(f.get())) throw_read_error(path);
    return bytes;
}

std::string read_text_file(const std::string& path, const TextFileLimits& limits) {
    File f = open_for_reading(path);
    const std::uint64_t size = size_of(f.get());
    TextReadCheck check(limits, size);
    std::string bytes;
    // One allocation of the file's size: regrowing would copy, and untouched
    // capacity costs no memory.
    bytes.reserve(size);
    char buffer[1 << 16];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
        check.piece(bytes, buffer, n);
        bytes.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    if (std::ferror(f.get())) throw_read_error(path);
    return bytes;
}

FileText::FileText(const std::string& path, const TextFileLimits& limits) {
    File f = open_for_reading(path);
    const std::uint64_t size = size_of(f.get());
    TextReadCheck check(limits, size);
    if (size > 0) {
        void* memory =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            mapping_ = static_cast<char*>(memory);
            mapped_bytes_ = size;
#ifdef MADV_HUGEPAGE
            // Large pages where the system has them: a page fault for every
            // 2 MB of the file instead of every 4 KB.
            madvise(memory, size, MADV_HUGEPAGE);
#endif
            try {
                // In pieces, each checked as it comes. A file that shrinks
                // meanwhile is read as far as it goes.
                constexpr std::size_t PIECE = std::size_t{1} << 20;
                while (size_ < mapped_bytes_) {
                    const std::size_t n = std::fread(
                        mapping_ + size_, 1, std::min(PIECE, mapped_bytes_ - size_), f.get());
                    if (n == 0) break;
                    check.piece({mapping_, size_}, mapping_ + size_, n);
                    size_ += n;
                }
                if (std::ferror(f.get())) throw_read_error(path);
            } catch (...) {
                munmap(mapping_, mapped_bytes_);
                throw;
            }
            data_ = mapping_;
            return;
        }
    }
    copy_ = read_text_file(path, limits);
    data_ = copy_.data();
    size_ = copy_.size();
}

FileText::~FileText() {
    if (mapping_) munmap(mapping_, mapped_bytes_);
}

void FileText::release_before(std::size_t offset) {
    if (!mapping_ || offset <= released_) return;
    // Given back by whole large pages: part of one would be split off and
    // freed only later.
    constexpr std::uintptr_t LARGE_PAGE = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(mapping_);
    const std::uintptr_t before = (start + offset) / LARGE_PAGE * LARGE_PAGE;
    if (before <= start + released_) return;
    const std::size_t upto = before - start;
    madvise(mapping_ + released_, upto - released_, MADV_DONTNEED);
    released_ = upto;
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
