// files/atomic_save.hpp on Windows, in place of files/atomic_save.cpp
// (which is POSIX): the same refusals and the same guarantee, with Windows'
// means. The temporary file ".NAME.XXXXXX" is created beside the target
// (CreateFileW, CREATE_NEW, deletable while open so that
// remove_unfinished_saves() can take it away), written through a C runtime
// descriptor, flushed (FlushFileBuffers), then put in the target's place by
// platform::replace_file (ReplaceFileW or MoveFileExW). Names are UTF-16, in
// the extended-length form when long. There are no symbolic links to follow
// and no POSIX permissions to pass on: ReplaceFileW keeps the replaced
// file's attributes and security descriptor, and a read-only target is
// refused.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <optional>
#include <string>

#include "error.hpp"
#include "platform/native_path.hpp"
#include "platform/replace_file.hpp"
#include "files/atomic_save.hpp"
#include "files/unfinished_saves.hpp"

namespace kestrune {

namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

using Unfinished = files::UnfinishedSaves<wchar_t, 4096>;
// Shared by all saves in the process: a TempFile puts its name here, and remove_unfinished_saves()
// reads it. Names of up to 4095 UTF-16 units fit, since one place goes to the terminator.
Unfinished unfinished;

// Owns the temporary file until kept() is called. A non-empty path_ means the destructor still has
// a file to delete, so every exception on the way to the rename cleans up by itself.
class TempFile {
  public:
    TempFile(const std::string& file, const std::string& folder) {
        // ".NAME.XXXXXX" fits where NAME fits: NAME cut short when needed,
        // never inside a UTF-8 character.
        std::string name = file_name(file);
        // At most 240 bytes plus two dots and six characters make 248. UTF-16 never needs more
        // units than UTF-8 needs bytes, so the name stays below the usual limit of 255 units.
        if (name.size() > 240) {
            // name[cut] is the first byte dropped. If a two-byte character sits at 239 and 240,
            // byte 240 is a continuation byte, cut steps back to 239 and the whole character goes.
            std::size_t cut = 240;
            while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
            name.resize(cut);
        }
        static const char ALPHABET[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device random;
        DWORD error = 0;
        // Only a name already taken is worth another try; any other error would come back with
        // each new suffix.
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string suffix;
            // sizeof counts the terminating null, hence the - 1: a null must not get into the
            // name.
            for (int i = 0; i < 6; ++i) suffix += ALPHABET[random() % (sizeof ALPHABET - 1)];
            path_ = folder + "\\." + name + "." + suffix;
            path_wide_ = platform::windows_name(path_);
            handle_ = CreateFileW(path_wide_.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle_ != INVALID_HANDLE_VALUE) break;
            error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
        }
        if (handle_ == INVALID_HANDLE_VALUE) {
            path_.clear();
            throw Error("Cannot create a file in the folder " + quoted(folder) + ": " +
                        failure_reason(platform::errno_from_windows_error(error)));
        }
        // On success the descriptor owns the handle, so from here on only _close may close it.
        // Binary mode keeps line feeds from being expanded.
        fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle_), _O_BINARY);
        if (fd_ < 0) {
            // The destructor does not run when a constructor throws, so the handle and the file
            // are cleaned up by hand.
            CloseHandle(handle_);
            DeleteFileW(path_wide_.c_str());
            path_.clear();
            throw Error("Cannot create a file in the folder " + quoted(folder) + ".");
        }
        listed_.emplace(unfinished.list(path_wide_));
    }
    // Closing comes first, because an open file's deletion is completed only when its last handle
    // closes. After flush_and_close() the close does nothing.
    ~TempFile() {
        close();
        if (!path_.empty()) DeleteFileW(path_wide_.c_str());
        unlist();
    }
    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    bool removed() const { return listed_ && listed_->removed(); }
    // Flushes the data to the disk and closes; 0 or an errno value.
    int flush_and_close() {
        // Must precede close(), which also ends handle_. _write keeps no buffer of its own, so
        // flushing the handle covers everything written.
        int err = FlushFileBuffers(handle_) ? 0 : platform::errno_from_windows_error(GetLastError());
        // Closes even after a failed flush, but the flush error, being the earlier one, is
        // reported.
        if (const int closed = close(); err == 0) err = closed;
        return err;
    }
    // For use after the rename only: the temporary name is no longer this object's to delete.
    void kept() {
        path_.clear();
        unlist();
    }

  private:
    static std::string file_name(const std::string& file) {
        const std::size_t slash = file.find_last_of("\\/");
        return slash == std::string::npos ? file : file.substr(slash + 1);
    }
    int close() {
        if (fd_ < 0) return 0;
        const int err = _close(fd_) == 0 ? 0 : errno;
        // Cleared even when _close fails, so a second call cannot close a descriptor number that
        // has since been reused.
        fd_ = -1;
        return err;
    }
    void unlist() { listed_.reset(); }

    std::string path_;
    std::wstring path_wide_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    int fd_ = -1;
    std::optional<Unfinished::Entry> listed_;
};

std::string folder_of(const std::string& target) {
    const std::size_t slash = target.find_last_of("\\/");
    if (slash == std::string::npos) return ".";
    // A root keeps its separator: "C:\a.csv" gives "C:\", because "C:" alone means the current
    // folder of that drive. "C:\data\a.csv" gives "C:\data".
    if (slash == 0 || (slash == 2 && target[1] == ':')) return target.substr(0, slash + 1);
    return target.substr(0, slash);
}

// The volume and the file's index: the same file under any name.
bool same_file(const std::string& a, const std::string& b) {
    auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        // Access 0 asks for information only, which avoids most sharing conflicts with a program
        // that has the file open.
        HANDLE h = CreateFileW(platform::windows_name(path).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const BOOL ok = GetFileInformationByHandle(h, &info);
        CloseHandle(h);
        return ok != 0;
    };
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return identity(a, x) && identity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

void check_target(const std::string& target, const std::string& folder,
                  const std::string& keep_intact) {
    if (target.empty()) throw Error("No file name was given.");
    const DWORD folder_attributes = GetFileAttributesW(platform::windows_name(folder).c_str());
    if (folder_attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_INVALID_NAME)
            throw Error("The folder " + quoted(folder) + " does not exist.");
        throw Error("The folder " + quoted(folder) + " cannot be used: " +
                    failure_reason(platform::errno_from_windows_error(error)));
    }
    if (!(folder_attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw Error(quoted(folder) + " is not a folder.");
    const DWORD attributes = GetFileAttributesW(platform::windows_name(target).c_str());
    // A target that does not exist yet has no attributes, and none of the checks below concern it.
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw Error(quoted(target) + " is a folder, not a file.");
    if (attributes & FILE_ATTRIBUTE_DEVICE) throw Error(quoted(target) + " is a device, not a file.");
    // Tested before the read-only attribute, so a read-only source file gets the more helpful
    // message.
    if (!keep_intact.empty() && same_file(target, keep_intact))
        throw Error(quoted(target) + " is the file being converted. Save the workbook under " +
                    "another name.");
    if (attributes & FILE_ATTRIBUTE_READONLY)
        throw Error("Cannot replace " + quoted(target) + ": the file is read-only.");
}

}  // namespace

void check_save_target(const std::string& target, const std::string& keep_intact) {
    check_target(target, folder_of(target), keep_intact);
}

void save_atomically(const std::string& target, const std::string& keep_intact,
                     const std::function<void(int fd)>& write) {
    const std::string folder = folder_of(target);
    check_target(target, folder, keep_intact);
    TempFile temp(target, folder);
    // The descriptor stays temp's: `write` must leave it open, since the flush below still needs
    // it.
    write(temp.fd());
    if (const int err = temp.flush_and_close(); err != 0)
        throw Error("The file could not be written: " + failure_reason(err));
    // Asked before the rename, so that a file taken away by remove_unfinished_saves() is reported
    // as a cancelled save and not as a failed replacement.
    if (temp.removed()) throw Error("The save was cancelled; " + quoted(target) + " is unchanged.");
    if (const int err = platform::replace_file(temp.path(), target); err != 0)
        throw Error("Cannot replace " + quoted(target) + ": " + failure_reason(err));
    temp.kept();
}

void save_text_atomically(const std::string& target, const std::string& keep_intact,
                          std::string_view text) {
    save_atomically(target, keep_intact, [&](int fd) {
        while (!text.empty()) {
            // _write returns an int, so a piece of 2^30 bytes keeps the count in range.
            const unsigned piece = text.size() > (1u << 30) ? (1u << 30) : static_cast<unsigned>(text.size());
            const int n = _write(fd, text.data(), piece);
            // A write of 0 bytes sets no errno and is reported as a full disk.
            if (n <= 0) throw Error("The file could not be written: " + failure_reason(n < 0 ? errno : ENOSPC));
            // _write may take less than was offered; the loop goes on with the rest.
            text.remove_prefix(static_cast<std::size_t>(n));
        }
    });
}

void remove_unfinished_saves() noexcept {
    // Deleting works while the save still has the file open because it was created with
    // FILE_SHARE_DELETE.
    unfinished.remove_all([](const wchar_t* path) { DeleteFileW(path); });
}

}  // namespace kestrune
