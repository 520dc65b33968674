#include "files/atomic_save.hpp"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "error.hpp"
#include "files/unfinished_saves.hpp"
#include "platform/replace_file.hpp"

namespace kestrune {

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Without this, a write past RLIMIT_FSIZE kills the program (SIGXFSZ) and
// leaves the temporary file behind; ignored, the write fails with EFBIG.
class FileSizeSignalIgnored {
  public:
    FileSizeSignalIgnored() { previous_ = std::signal(SIGXFSZ, SIG_IGN); }
    ~FileSizeSignalIgnored() {
        if (previous_ != SIG_ERR) std::signal(SIGXFSZ, previous_);
    }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

  private:
    void (*previous_)(int);
};

// Holds back the signals that end a program while a temporary file comes
// into being or goes, so that a handler never sees it half registered.
class StopSignalsHeld {
  public:
    StopSignalsHeld() {
        sigset_t stop;
        sigemptyset(&stop);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop, sig);
        pthread_sigmask(SIG_BLOCK, &stop, &previous_);
    }
    ~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

using Unfinished = files::UnfinishedSaves<char, PATH_MAX>;
Unfinished unfinished;

// The temporary file, created from a mkstemp() pattern: removed unless the
// save went through, and listed for remove_unfinished_saves() while it
// exists.
class TempFile {
  public:
    TempFile(std::string pattern, const std::string& folder) : path_(std::move(pattern)) {
        StopSignalsHeld held;
        fd_ = ::mkstemp(path_.data());
        if (fd_ < 0) {
            const int err = errno;
            path_.clear();
            throw Error("Cannot create a file in the folder " + quoted(folder) + ": " +
                        failure_reason(err));
        }
        listed_.emplace(unfinished.list(path_));
    }
    ~TempFile() {
        close();
        StopSignalsHeld held;
        if (!path_.empty()) ::unlink(path_.c_str());
        unlist();
    }
    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    bool removed() const { return listed_ && listed_->removed(); }
    // Returns 0 or the errno of a failed close.
    int close() {
        if (fd_ < 0) return 0;
        const int err = ::close(fd_) == 0 ? 0 : errno;
        fd_ = -1;
        return err;
    }
    // The file now has its final name; call with the stop signals held.
    void kept() {
        path_.clear();
        unlist();
    }

  private:
    void unlist() { listed_.reset(); }

    std::string path_;
    int fd_ = -1;
    std::optional<Unfinished::Entry> listed_;
};

std::string folder_of(const std::string& target) {
    std::string folder = fs::path(target).parent_path().string();
    return folder.empty() ? "." : folder;
}

// `target`, or the file at the end of its chain of symbolic links.
std::string resolved(const std::string& target) {
    fs::path path = target;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path.string();
        if (hops == 40) throw Error(quoted(target) + " is a chain of too many links.");
        std::error_code ec;
        fs::path link = fs::read_symlink(path, ec);
        if (ec) throw Error("The link " + quoted(path.string()) + " cannot be read.");
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
}

// " is a named pipe, not a file." and the like.
std::string why_not_a_file(mode_t mode) {
    if (S_ISDIR(mode)) return " is a folder, not a file.";
    if (S_ISFIFO(mode)) return " is a named pipe, not a file.";
    if (S_ISSOCK(mode)) return " is a socket, not a file.";
    if (S_ISCHR(mode)) return " is a character device, not a file.";
    if (S_ISBLK(mode)) return " is a block device, not a file.";
    return " is not a regular file.";
}

// Refuses what must not be replaced; returns whether `file` exists, with its
// status in `st`.
bool check_target(const std::string& target, const std::string& file, const std::string& folder,
                  const std::string& keep_intact, struct stat& st) {
    if (target.empty()) throw Error("No file name was given.");
    if (::stat(folder.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            throw Error("The folder " + quoted(folder) + " does not exist.");
        throw Error("The folder " + quoted(folder) + " cannot be used: " + failure_reason(err));
    }
    if (!S_ISDIR(st.st_mode)) throw Error(quoted(folder) + " is not a folder.");
    if (::stat(file.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) throw Error(quoted(target) + why_not_a_file(st.st_mode));
    struct stat input {};
    if (!keep_intact.empty() && ::stat(keep_intact.c_str(), &input) == 0 &&
        input.st_dev == st.st_dev && input.st_ino == st.st_ino)
        throw Error(quoted(target) + " is the file being converted. Save the workbook under " +
                    "another name.");
    // In a folder we may not write, creating the temporary file says so.
    // Root may write anything; a file without any write permission is still
    // meant to stay as it is.
    if (::access(folder.c_str(), W_OK) == 0 &&
        ((st.st_mode & 0222) == 0 || (::access(file.c_str(), W_OK) != 0 && errno == EACCES)))
        throw Error("Cannot replace " + quoted(target) + ": the file is read-only.");
    return true;
}

// The name of the temporary file beside `file`: ".NAME.XXXXXX", with NAME
// cut short (never inside a UTF-8 character) so that it fits the folder's
// limit on names.
std::string temp_pattern(const std::string& file, const std::string& folder) {
    std::string name = fs::path(file).filename().string();
    long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) limit = NAME_MAX;
    constexpr std::size_t ADDED = 8;  // "." and ".XXXXXX"
    const std::size_t room = static_cast<std::size_t>(limit) > ADDED ? limit - ADDED : 1;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return folder + "/." + name + ".XXXXXX";
}

// Gives the temporary file the permissions (and, where allowed, the owner
// and group) of the file it replaces, or those of a new file.
void take_over_permissions(int fd, const struct stat* replaced) {
    if (replaced) {
        const uid_t owner = ::geteuid() == 0 ? replaced->st_uid : static_cast<uid_t>(-1);
        if (::fchown(fd, owner, replaced->st_gid) != 0) {
            // Not root: the group alone, where it is one of ours; otherwise
            // the file keeps ours, which stops nothing.
            [[maybe_unused]] const int kept =
                ::fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);
        }
        ::fchmod(fd, replaced->st_mode & 07777);
        return;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

// Forces the file's data to disk, so that a crash right after the rename
// cannot leave an empty file in place of the old one; delayed allocation
// can also report a full disk only here.
void flush_to_disk(TempFile& temp) {
    int err = ::fsync(temp.fd()) == 0 ? 0 : errno;
    if (const int closed = temp.close(); err == 0) err = closed;
    if (err != 0) throw Error("The file could not be written: " + failure_reason(err));
}

// Makes the rename itself durable; a failure here loses nothing.
void flush_folder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

void check_save_target(const std::string& target, const std::string& keep_intact) {
    const std::string file = target.empty() ? target : resolved(target);
    struct stat st {};
    check_target(target, file, folder_of(file), keep_intact, st);
}

void save_atomically(const std::string& target, const std::string& keep_intact,
                     const std::function<void(int fd)>& write) {
    const std::string file = target.empty() ? target : resolved(target);
    const std::string folder = folder_of(file);
    struct stat replaced {};
    const bool exists = check_target(target, file, folder, keep_intact, replaced);
    FileSizeSignalIgnored file_size_signal;
    TempFile temp(temp_pattern(file, folder), folder);
    take_over_permissions(temp.fd(), exists ? &replaced : nullptr);
    write(temp.fd());
    flush_to_disk(temp);
    StopSignalsHeld held;
    if (temp.removed()) throw Error("The save was cancelled; " + quoted(target) + " is unchanged.");
    if (const int err = platform::replace_file(temp.path(), file); err != 0) {
        throw Error("Cannot replace " + quoted(target) + ": " + failure_reason(err));
    }
    temp.kept();
    flush_folder(folder);
}

void save_text_atomically(const std::string& target, const std::string& keep_intact,
                          std::string_view text) {
    save_atomically(target, keep_intact, [&](int fd) {
        // The stream gets a descriptor of its own: closing it must not close
        // the one the save still needs.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(::dup(fd), "wb"),
                                                             &std::fclose);
        if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() ||
            std::fclose(file.release()) != 0)
            throw Error("The file could not be written: " + failure_reason(errno));
    });
}

void remove_unfinished_saves() noexcept {
    unfinished.remove_all([](const char* path) { ::unlink(path); });
}

}  // namespace kestrune
