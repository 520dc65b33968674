#include "readers/io/forked_reader.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

#include "error.hpp"

namespace kestrune {
namespace {

// The records on the pipe: a cell, the reader's refusal, or the end.
constexpr char CELL = 'C';
constexpr char REFUSED = 'E';
constexpr char DONE = 'D';
// Far above any cell text an .xls can hold (32,767 characters).
constexpr std::uint32_t MAX_RECORD_TEXT = 1u << 24;

class PipeWriter {
  public:
    explicit PipeWriter(int fd) : fd_(fd) { buffer_.reserve(CAPACITY); }

    void record(char kind, std::uint32_t row, std::uint32_t col, std::string_view text) {
        const std::uint32_t size = static_cast<std::uint32_t>(text.size());
        append(&kind, 1);
        append(&row, 4);
        append(&col, 4);
        append(&size, 4);
        append(text.data(), text.size());
    }

    void flush() {
        std::size_t done = 0;
        while (done < buffer_.size()) {
            ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(1);  // the reading side is gone
            done += static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }

  private:
    static constexpr std::size_t CAPACITY = 1 << 16;

    void append(const void* data, std::size_t size) {
        const char* bytes = static_cast<const char*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        if (buffer_.size() >= CAPACITY) flush();
    }

    int fd_;
    std::vector<char> buffer_;
};

class PipeReader {
  public:
    PipeReader(int fd, std::chrono::milliseconds idle_limit) : fd_(fd), idle_limit_(idle_limit) {}

    // Fills `out` with exactly `size` bytes; false when the pipe ends first
    // or stays silent for the idle limit.
    bool read(void* out, std::size_t size) {
        char* dest = static_cast<char*>(out);
        while (size > 0) {
            if (at_ == end_) {
                if (!wait_for_data()) return false;
                ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                at_ = 0;
                end_ = static_cast<std::size_t>(n);
            }
            std::size_t take = std::min(size, end_ - at_);
            std::memcpy(dest, buffer_ + at_, take);
            dest += take;
            at_ += take;
            size -= take;
        }
        return true;
    }

  private:
    // True once there is something to read (or the pipe has closed); false
    // when the idle limit passes first.
    bool wait_for_data() const {
        const auto deadline = std::chrono::steady_clock::now() + idle_limit_;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd request{fd_, POLLIN, 0};
            const int ready =
                ::poll(&request, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
            if (ready > 0) return true;
            if (ready == 0) return false;
            if (errno != EINTR) return true;  // the read that follows reports it
        }
    }

    int fd_;
    std::chrono::milliseconds idle_limit_;
    char buffer_[1 << 16];
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

[[noreturn]] void run_child(const std::function<void(const CellSink&)>& read, int fd) {
    PipeWriter out(fd);
    try {
        read([&](std::uint32_t row, std::uint32_t col, std::string_view text) {
            out.record(CELL, row, col, text);
        });
        out.record(DONE, 0, 0, {});
    } catch (const Error& e) {
        out.record(REFUSED, 0, 0, e.what());
    } catch (...) {
        // Anything else is reported by the parent as the reader dying.
        _exit(1);
    }
    out.flush();
    // _exit: no atexit handlers or buffers of the parent run twice.
    _exit(0);
}

// Ends and reaps the child however the parent leaves.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

  private:
    pid_t pid_;
};

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

void read_cells_in_child(const std::function<void(const CellSink&)>& read, const CellSink& on_cell,
                         const std::string& died_message, std::chrono::milliseconds idle_limit) {
    int fds[2];
    if (::pipe(fds) != 0)
        throw Error(std::string("The file could not be read: ") + std::strerror(errno) + ".");
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw Error(std::string("The file could not be read: ") + std::strerror(err) + ".");
    }
    if (pid == 0) {
        ::close(fds[0]);
        run_child(read, fds[1]);
    }
    ::close(fds[1]);
    const Fd fd(fds[0]);  // closed after the child is reaped: it never blocks on a full pipe
    const Child child(pid);

    PipeReader in(fd.get(), idle_limit);
    std::string text;
    for (;;) {
        char kind = 0;
        std::uint32_t row = 0, col = 0, size = 0;
        if (!in.read(&kind, 1) || !in.read(&row, 4) || !in.read(&col, 4) || !in.read(&size, 4) ||
            size > MAX_RECORD_TEXT)
            throw Error(died_message);
        text.resize(size);
        if (!in.read(text.data(), size)) throw Error(died_message);
        switch (kind) {
            case CELL:
                on_cell(row, col, text);
                break;
            case REFUSED:
                throw Error(text);
            case DONE:
                return;
            default:
                throw Error(died_message);
        }
    }
}

}  // namespace kestrune
