// Export faults that need more than a test of the save path can arrange by
// itself: a read-only folder for a user without root's rights, full disks
// (the output's and the temporary files'), and kestrune-cli refusing outputs
// or stopped by signals. Each failed save names its reason, leaves an
// existing file at the target byte for byte as it was, and leaves no
// temporary file behind. The missing folder, special files as the target and
// the file-size limit are in tests/files/atomic_save_test.cpp.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "conversion/output_rows.hpp"
#include "error.hpp"
#include "hostile/bounded_run.hpp"
#include "hostile/hostile_files.hpp"
#include "matching/vocabulary.hpp"
#include "temp_folder.hpp"
#include "workbook/inventory_writer.hpp"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;

const std::string PREVIOUS = "the workbook saved last week\n";

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// `rows` rows of distinct, poorly compressible texts, so a few thousand rows
// make a workbook of some hundred kilobytes.
OutputRows register_rows(std::size_t rows) {
    OutputRows out(std::vector<std::string>(MANDATORY_FIELDS.begin(), MANDATORY_FIELDS.end()));
    std::vector<std::string> cells(MANDATORY_FIELDS.size());
    std::uint64_t x = 88172645463325252ULL;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            cells[c] = std::to_string(x);
        }
        cells[0] = "Plant A";
        std::vector<std::string_view> views(cells.begin(), cells.end());
        out.append_row(views);
    }
    return out;
}

// "saved" or "refused: <message>".
std::string export_to(const fs::path& target, std::size_t rows) {
    try {
        write_inventory_master(target.string(), register_rows(rows), ColumnMap{}, std::nullopt,
                               "Plant A", {});
        return "saved";
    } catch (const Error& e) {
        return std::string("refused: ") + e.what();
    }
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string listing(const fs::path& dir) {
    std::string out;
    for (const auto& n : names_in(dir)) out += (out.empty() ? "" : ",") + n;
    return out;
}

// What the child saw: the export's result, then the folder's listing and
// whether the earlier file is intact, one per line.
std::string after_export(const fs::path& folder, const fs::path& target, std::size_t rows) {
    std::string result = export_to(target, rows);
    std::string intact = !fs::exists(target)        ? "absent"
                         : fs::is_directory(target) ? "folder"
                         : slurp(target) == PREVIOUS
                             ? "intact"
                             : "changed to " + std::to_string(fs::file_size(target)) + " bytes";
    return result + "\nlisting: " + listing(folder) + "\ntarget: " + intact;
}

struct FaultCase {
    std::string name;
    // Prepares the fault inside the child process (which is root until it
    // drops its rights) and returns an empty text, or why it cannot be made.
    std::function<std::string(const fs::path& dir)> provoke;
    std::string target;        // relative to the scratch folder
    std::string watched;       // the folder whose listing must not change
    std::string reason;        // must appear in the message
    std::string listing;       // the watched folder afterwards
    std::string target_after;  // "intact" or "absent"
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// An unprivileged user meets the permissions that root would ignore.
std::string read_only_folder(const fs::path& dir) {
    fs::create_directory(dir / "shared");
    put(dir / "shared" / "inventory_master.xlsx", PREVIOUS);
    fs::permissions(dir / "shared", fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    if (setgid(65534) != 0 || setuid(65534) != 0) return errno_text("dropping to nobody");
    return {};
}

// Small file systems of the child's own, in a mount namespace that ends with it.
std::string private_mounts() {
    if (unshare(CLONE_NEWNS) != 0) return errno_text("unshare(CLONE_NEWNS)");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return errno_text("making / private");
    return {};
}

std::string mount_tmpfs(const fs::path& at, const char* size) {
    fs::create_directories(at);
    std::string options = std::string("size=") + size;
    if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return errno_text("mounting a tmpfs");
    return {};
}

// The output folder holds 256 KB.
std::string full_disk(const fs::path& dir) {
    if (std::string why = private_mounts(); !why.empty()) return why;
    if (std::string why = mount_tmpfs(dir / "out", "256k"); !why.empty()) return why;
    put(dir / "out" / "inventory_master.xlsx", PREVIOUS);
    return {};
}

class ExportFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ExportFault, NamesTheReasonAndLeavesNoTrace) {
    const FaultCase& c = GetParam();
    const TempFolder folder;
    const fs::path& dir = folder.path();
    fs::permissions(dir, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);

    Outcome outcome = run_bounded(
        [&]() -> std::string {
            if (std::string why = c.provoke(dir); !why.empty()) return "cannot provoke: " + why;
            // 20,000 rows: far past 64 KB and 256 KB once written.
            return after_export(dir / c.watched, dir / c.target, 20000);
        },
        Limits{1024, 120});

    ASSERT_TRUE(outcome.finished) << describe(outcome);
    if (outcome.report.starts_with("cannot provoke: ")) GTEST_SKIP() << outcome.report;
    std::string result = outcome.report.substr(0, outcome.report.find('\n'));
    EXPECT_TRUE(result.starts_with("refused: ")) << outcome.report;
    EXPECT_NE(result.find(c.reason), std::string::npos) << outcome.report;
    EXPECT_NE(outcome.report.find("\nlisting: " + c.listing + "\n"), std::string::npos)
        << outcome.report;
    EXPECT_TRUE(outcome.report.ends_with("\ntarget: " + c.target_after)) << outcome.report;
}

INSTANTIATE_TEST_SUITE_P(
    Save, ExportFault,
    ::testing::Values(FaultCase{"ReadOnlyFolder", read_only_folder, "shared/inventory_master.xlsx",
                                "shared", "Permission denied", "inventory_master.xlsx", "intact"},
                      FaultCase{"DiskFull", full_disk, "out/inventory_master.xlsx", "out",
                                "no space left", "inventory_master.xlsx", "intact"}),
    [](const auto& info) { return info.param.name; });

#ifdef KESTRUNE_CLI

// The save path through kestrune-cli, as a batch job meets it: outputs that
// must not be replaced are refused with exit status 1, and a stop signal
// during an export ends the program by that signal with the earlier file
// byte for byte as it was, its permissions kept, and no temporary file left
// (after SIGKILL, at most the one the README names).

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A register of `rows` rows with a facility column and mapped fields.
void write_register(const fs::path& path, std::size_t rows) {
    std::ofstream out(path, std::ios::binary);
    out << "Plant,Description,Manufacturer,Model,Serial Number,Part Number,Location\n";
    std::uint64_t x = 88172645463325252ULL;
    for (std::size_t r = 0; r < rows; ++r) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        out << "P00" << x % 5 << ",Centrifugal pump " << x % 100000 << ",Maker " << x % 37 << ",MX-"
            << (x >> 20) % 99999 << ",SN" << x << ",PN-" << (x >> 8) % 1000000 << ",Hall " << x % 40
            << '\n';
    }
}

// kestrune-cli convert INPUT -o OUTPUT, started in the background, its output
// in `log`.
pid_t start_convert(const fs::path& input, const fs::path& output, const fs::path& log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        FILE* f = std::fopen(log.c_str(), "w");
        if (f) {
            ::dup2(::fileno(f), 1);
            ::dup2(::fileno(f), 2);
        }
        ::execl(KESTRUNE_CLI, KESTRUNE_CLI, "convert", input.c_str(), "-o", output.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// "exit N" or "signal N".
std::string wait_for(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return "lost";
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

bool is_temporary_name(const std::string& name, const std::string& target) {
    return name.size() == target.size() + 8 && name.starts_with("." + target + ".");
}

struct RefusedOutput {
    const char* name;
    const char* before;  // the refusal, around the quoted path
    // Makes the output in `dir`, beside the input register.csv; returns its path.
    std::function<fs::path(const fs::path& dir)> make;
    const char* refusal;
};

void PrintTo(const RefusedOutput& c, std::ostream* os) { *os << c.name; }

class CliRefusesOutput : public ::testing::TestWithParam<RefusedOutput> {};

TEST_P(CliRefusesOutput, WithStatusOneAndTheOutputLeftAsItWas) {
    const RefusedOutput& c = GetParam();
    const TempFolder folder;
    const fs::path& dir = folder.path();
    write_register(dir / "register.csv", 20);
    const std::string register_bytes = slurp(dir / "register.csv");
    const fs::path output = c.make(dir);
    const std::vector<std::string> before = names_in(dir);
    const fs::file_type type = fs::symlink_status(output).type();
    const mode_t mode = mode_of(output);

    const std::string ended = wait_for(start_convert(dir / "register.csv", output, dir / "log"));
    const std::string log = slurp(dir / "log");
    fs::remove(dir / "log");
    const std::vector<std::string> after = names_in(dir);
    const bool register_intact = slurp(dir / "register.csv") == register_bytes;
    const fs::file_type type_after = fs::symlink_status(output).type();
    const mode_t mode_after = mode_of(output);
    fs::remove_all(dir);

    EXPECT_EQ(ended, "exit 1") << log;
    EXPECT_NE(log.find(std::string("Could not save file:\n") + c.before + "\"" + output.string() +
                       "\"" + c.refusal),
              std::string::npos)
        << log;
    EXPECT_EQ(after, before);
    EXPECT_TRUE(register_intact);
    EXPECT_EQ(type_after, type);
    EXPECT_EQ(mode_after, mode);
}

INSTANTIATE_TEST_SUITE_P(
    Save, CliRefusesOutput,
    ::testing::Values(RefusedOutput{"NamedPipe", "",
                                    [](const fs::path& dir) {
                                        ::mkfifo((dir / "out.xlsx").c_str(), 0644);
                                        return dir / "out.xlsx";
                                    },
                                    " is a named pipe, not a file."},
                      RefusedOutput{"Socket", "",
                                    [](const fs::path& dir) {
                                        const fs::path path = dir / "out.xlsx";
                                        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                                        sockaddr_un address{};
                                        address.sun_family = AF_UNIX;
                                        std::strncpy(address.sun_path, path.c_str(),
                                                     sizeof address.sun_path - 1);
                                        ::bind(fd, reinterpret_cast<sockaddr*>(&address),
                                               sizeof address);
                                        ::close(fd);
                                        return path;
                                    },
                                    " is a socket, not a file."},
                      RefusedOutput{"TheInputItself", "",
                                    [](const fs::path& dir) { return dir / "register.csv"; },
                                    " is the file being converted."},
                      RefusedOutput{"ALinkToTheInput", "",
                                    [](const fs::path& dir) {
                                        fs::create_symlink("register.csv", dir / "out.xlsx");
                                        return dir / "out.xlsx";
                                    },
                                    " is the file being converted."},
                      RefusedOutput{"AReadOnlyFile", "Cannot replace ",
                                    [](const fs::path& dir) {
                                        put(dir / "out.xlsx", PREVIOUS);
                                        fs::permissions(dir / "out.xlsx",
                                                        fs::perms::owner_read |
                                                            fs::perms::group_read |
                                                            fs::perms::others_read);
                                        return dir / "out.xlsx";
                                    },
                                    ": the file is read-only."}),
    [](const auto& info) { return std::string(info.param.name); });

// The big register, made once per test program.
const fs::path& big_register() {
    static const TempFolder folder;
    static const fs::path path = [] {
        write_register(folder.path() / "register.csv", 600000);
        return folder.path() / "register.csv";
    }();
    return path;
}

class CliStopped : public ::testing::TestWithParam<int> {};

TEST_P(CliStopped, DuringTheExportKeepsTheEarlierFile) {
    const int sig = GetParam();
    const TempFolder folder;
    const fs::path& dir = folder.path();
    const fs::path output = dir / "inventory_master.xlsx";
    put(output, PREVIOUS);
    fs::permissions(output, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const pid_t pid = start_convert(big_register(), output, big_register().parent_path() / "log");

    // The export has begun once its temporary file is there.
    bool exporting = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!exporting && std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : names_in(dir))
            exporting = exporting || is_temporary_name(name, output.filename());
        if (!exporting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, exporting ? sig : SIGKILL);
    const std::string ended = wait_for(pid);
    const std::vector<std::string> left = names_in(dir);
    const std::string bytes = slurp(output);
    const mode_t mode = mode_of(output);
    fs::remove_all(dir);

    ASSERT_TRUE(exporting) << "the export never started: "
                           << slurp(big_register().parent_path() / "log");
    EXPECT_EQ(ended, "signal " + std::to_string(sig));
    EXPECT_EQ(bytes, PREVIOUS);
    EXPECT_EQ(mode, 0640u);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.back(), "inventory_master.xlsx");
    if (sig == SIGKILL) {
        // Nothing can run after SIGKILL: the temporary file stays, as the README says.
        ASSERT_EQ(left.size(), 2u);
        EXPECT_TRUE(is_temporary_name(left.front(), output.filename())) << left.front();
    } else {
        EXPECT_EQ(left.size(), 1u) << left.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Save, CliStopped, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

#endif

}  // namespace
}  // namespace kestrune::testing
