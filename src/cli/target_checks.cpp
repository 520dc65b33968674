#include "cli/target_checks.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <exception>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/outcome.hpp"
#include "files/atomic_save.hpp"

namespace kestrune::cli {
namespace {

namespace fs = std::filesystem;

// The descriptor that a path names by itself ("/dev/stdout" is 1,
// "/proc/self/fd/7" is 7), or none.
std::optional<int> descriptor_named(const fs::path& path) {
    const std::string p = path.lexically_normal().string();
    for (auto [name, fd] : {std::pair{"/dev/stdin", 0}, {"/dev/stdout", 1}, {"/dev/stderr", 2}})
        if (p == name) return fd;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string& folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      std::string("/proc/thread-self/fd/"), own}) {
        if (!p.starts_with(folder)) continue;
        const std::string_view digits = std::string_view(p).substr(folder.size());
        int fd = -1;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
        if (ec == std::errc() && end == digits.data() + digits.size()) return fd;
    }
    return std::nullopt;
}

// The descriptor that `target` names, itself or through its links.
std::optional<int> descriptor_behind(const std::string& target) {
    std::error_code ec;
    fs::path path = fs::absolute(target, ec);
    if (ec) return std::nullopt;
    for (int hops = 0; hops < 40; ++hops) {
        if (auto fd = descriptor_named(path)) return fd;
        if (!fs::is_symlink(path, ec)) return std::nullopt;
        const fs::path link = fs::read_symlink(path, ec);
        if (ec) return std::nullopt;
        path = (link.is_absolute() ? link : path.parent_path() / link).lexically_normal();
    }
    return std::nullopt;
}

std::string stream_name(int fd) {
    switch (fd) {
        case 0:
            return "the standard input";
        case 1:
            return "the standard output";
        case 2:
            return "the standard error";
        default:
            return "an open file descriptor (" + std::to_string(fd) + ")";
    }
}

// UsageError when `target` is a standard stream, by name or as the file a
// standard stream of this program is (a log that stdout is appended to).
void refuse_stream(std::string_view option, const std::string& target) {
    std::optional<int> fd = descriptor_behind(target);
    struct stat file {};
    if (!fd && ::stat(target.c_str(), &file) == 0) {
        for (int stream = 0; stream <= 2 && !fd; ++stream) {
            struct stat open {};
            if (::fstat(stream, &open) == 0 && open.st_dev == file.st_dev &&
                open.st_ino == file.st_ino)
                fd = stream;
        }
    }
    if (!fd) return;
    throw UsageError(std::string(option) + " " + target + " is " + stream_name(*fd) +
                     " of this program, not a file to save to; name a file.");
}

// Whether two names are one file: the same path once links are followed,
// or, both existing, the same file under two names (a hard link).
bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    auto resolved = [](const std::string& name) {
        std::error_code e;
        fs::path full = fs::weakly_canonical(name, e);
        return e ? fs::absolute(name, e).lexically_normal() : full;
    };
    return resolved(a) == resolved(b);
}

struct Target {
    std::string option;
    std::string path;
};

}  // namespace

void check_convert_targets(const ConvertTargets& targets) {
    // A missing name is the command line's own question, asked later.
    if (targets.output.empty()) return;
    std::vector<Target> written = {{"-o", targets.output}};
    if (targets.problems) written.push_back({"--problems", *targets.problems});
    if (targets.save_profile) written.push_back({"--save-profile", *targets.save_profile});
    for (const Target& t : written) refuse_stream(t.option, t.path);

    // Side files: never the register, the workbook, the profile read or each other.
    for (std::size_t i = 1; i < written.size(); ++i) {
        const Target& side = written[i];
        if (same_file(side.path, targets.input) || same_file(side.path, targets.output))
            throw UsageError(side.option + " " + side.path +
                             " would replace the register or the workbook; choose another file.");
        if (targets.profile && same_file(side.path, *targets.profile))
            throw UsageError(side.option + " " + side.path +
                             " would replace the profile read (--profile); choose another file.");
        for (std::size_t j = 1; j < i; ++j) {
            if (same_file(side.path, written[j].path))
                throw UsageError(written[j].option + " and " + side.option + " name one file, " +
                                 side.path + "; choose a file for each.");
        }
    }

    // Each file can be saved: a command that would fail at its last file
    // writes none.
    for (const Target& t : written) {
        try {
            check_save_target(t.path, targets.input);
        } catch (const std::exception& e) {
            throw Refused(std::string("Could not save file:\n") + e.what());
        }
    }
}

}  // namespace kestrune::cli
