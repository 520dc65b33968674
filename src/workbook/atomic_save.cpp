#include "workbook/atomic_save.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "error.hpp"

namespace kestrune {

namespace {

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

// Removes the temporary file unless the save went through.
class TempFile {
  public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    void keep() { path_.clear(); }

  private:
    std::string path_;
};

std::string folder_of(const std::string& target) {
    std::string folder = std::filesystem::path(target).parent_path().string();
    return folder.empty() ? "." : folder;
}

void check_target(const std::string& target, const std::string& folder) {
    if (target.empty()) throw Error("No file name was given.");
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw Error("The folder " + quoted(folder) + " does not exist.");
        throw Error("The folder " + quoted(folder) + " cannot be used: " + failure_reason(errno));
    }
    if (!S_ISDIR(st.st_mode)) throw Error(quoted(folder) + " is not a folder.");
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw Error(quoted(target) + " is a folder, not a file.");
}

// Creates an empty, uniquely named file beside the target, with the
// permissions a newly created file would get.
std::string create_temp_file(const std::string& target, const std::string& folder) {
    std::string name = std::filesystem::path(target).filename().string();
    std::string pattern = folder + "/." + name + ".XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    int fd = ::mkstemp(path.data());
    if (fd < 0)
        throw Error("Cannot create a file in the folder " + quoted(folder) + ": " +
                    failure_reason(errno));
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    return path.data();
}

// Forces the file's data to disk, so that a crash right after the rename
// cannot leave an empty file in place of the old one; delayed allocation
// can also report a full disk only here.
void flush_to_disk(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    int err = fd < 0 ? errno : (::fsync(fd) == 0 ? 0 : errno);
    if (fd >= 0) ::close(fd);
    if (err != 0) throw Error("The file could not be written: " + failure_reason(err));
}

}  // namespace

std::string failure_reason(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
            return "Permission denied.";
        case ENOSPC:
            return "There is no space left on the disk.";
        case EDQUOT:
            return "The disk quota is used up.";
        case EFBIG:
            return "The file would exceed the file-size limit.";
        case EROFS:
            return "The disk is read-only.";
        case EISDIR:
            return "The path is a folder.";
        case ETXTBSY:
        case EBUSY:
            return "The file is in use by another program.";
        case ENAMETOOLONG:
            return "The file name is too long.";
        case ENOENT:
            return "The folder does not exist.";
        default:
            return std::string(std::strerror(err)) + ".";
    }
}

void save_atomically(const std::string& target,
                     const std::function<void(const std::string& temp_path)>& write) {
    const std::string folder = folder_of(target);
    check_target(target, folder);
    FileSizeSignalIgnored file_size_signal;
    TempFile temp(create_temp_file(target, folder));
    write(temp.path());
    flush_to_disk(temp.path());
    if (::rename(temp.path().c_str(), target.c_str()) != 0)
        throw Error("Cannot replace " + quoted(target) + ": " + failure_reason(errno));
    temp.keep();
}

}  // namespace kestrune
