// The save path through kestrune-cli, as a batch job meets it: outputs that
// must not be replaced are refused with exit status 1, and a stop signal
// during an export ends the program by that signal with the earlier file
// byte for byte as it was, its permissions kept, and no temporary file left
// (after SIGKILL, at most the one the README names).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

#include "hostile/hostile_files.hpp"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;

#ifdef KESTRUNE_CLI

// Runs kestrune-cli as a separate process against small scratch folders and compares what is on
// disk before and after. Both suites build a register, start the conversion with start_convert,
// collect its end as text through wait_for, record the folder's state, delete the folder and only
// then check, so a failed check leaves no folder behind. The refusal cases each make their own
// awkward output, while the signal cases share one big register and the log beside it.
// KESTRUNE_CLI switches these tests on and is also the path of the program to run.
const std::string PREVIOUS = "the workbook saved last week\n";

// A file that cannot be opened reads as empty text, so a vanished output shows up as a difference
// from PREVIOUS and not as an error here.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream is destroyed at the end of the statement, so the bytes are written out before
// the caller goes on to change permissions or start the program.
void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    // lstat reads a link's own mode, not its target's. The mask drops the file type and keeps the
    // permission, setuid, setgid and sticky bits; a path that cannot be read gives 0.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    // Directory order is unspecified, so listings are comparable only once sorted. Sorting also
    // puts names that begin with a dot before inventory_master.xlsx, which the signal test relies
    // on.
    std::sort(names.begin(), names.end());
    return names;
}

// A register of `rows` rows with a facility column and mapped fields.
void write_register(const fs::path& path, std::size_t rows) {
    std::ofstream out(path, std::ios::binary);
    out << "Plant,Description,Manufacturer,Model,Serial Number,Part Number,Location\n";
    // The fixed seed gives the same register on every run. It must not be zero, because the shifts
    // and XORs below would then yield zero for every row.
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
    // The child becomes kestrune-cli. If execl fails, it leaves through _exit with 127, so no
    // second copy of the test program carries on, and the test sees "exit 127", which no case
    // expects. The caller must pass the returned pid to wait_for to reap the child.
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
    // "lost" matches no expected ending, so a failed wait fails the test.
    if (::waitpid(pid, &status, 0) != pid) return "lost";
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

bool is_temporary_name(const std::string& name, const std::string& target) {
    // The two dots account for two of the eight extra characters, leaving a suffix of six. For
    // inventory_master.xlsx, 21 characters long, a name of 29 matches, such as
    // ".inventory_master.xlsx.Ab12Cd".
    return name.size() == target.size() + 8 && name.starts_with("." + target + ".");
}

struct RefusedOutput {
    const char* name;
    const char* before;  // the refusal, around the quoted path
    // Makes the output in `dir`, beside the input register.csv; returns its path.
    std::function<fs::path(const fs::path& dir)> make;
    // Follows the closing quote directly, so each text brings its own leading space or colon, as
    // in: Cannot replace "out.xlsx": the file is read-only.
    const char* refusal;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const RefusedOutput& c, std::ostream* os) { *os << c.name; }

class CliRefusesOutput : public ::testing::TestWithParam<RefusedOutput> {};

TEST_P(CliRefusesOutput, WithStatusOneAndTheOutputLeftAsItWas) {
    const RefusedOutput& c = GetParam();
    const fs::path dir = scratch_dir(std::string("cli-refused-") + c.name);
    write_register(dir / "register.csv", 20);
    const std::string register_bytes = slurp(dir / "register.csv");
    const fs::path output = c.make(dir);
    const std::vector<std::string> before = listing(dir);
    // symlink_status does not follow links, so a link replaced by a regular file would be noticed.
    const fs::file_type type = fs::symlink_status(output).type();
    const mode_t mode = mode_of(output);

    const std::string ended = wait_for(start_convert(dir / "register.csv", output, dir / "log"));
    const std::string log = slurp(dir / "log");
    // The log was written into the folder under test and has to go before the second listing, or
    // that would differ from the first.
    fs::remove(dir / "log");
    const std::vector<std::string> after = listing(dir);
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
                                        // Zero-filled, and the copy below stops one byte short of
                                        // the array, so the path stays terminated. It is bind that
                                        // creates the socket file, and closing the descriptor does
                                        // not remove it.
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
                                        // The relative target is resolved from the link's own
                                        // folder, so it names the register beside it. The expected
                                        // message still quotes the link's path.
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
    // The initialiser runs on the first call only; later signal cases reuse the same file. The
    // register is large so that the export lasts long enough to be caught by polling.
    static const fs::path path = [] {
        const fs::path dir = scratch_dir("cli-signal-register");
        write_register(dir / "register.csv", 600000);
        return dir / "register.csv";
    }();
    return path;
}

class CliStopped : public ::testing::TestWithParam<int> {};

TEST_P(CliStopped, DuringTheExportKeepsTheEarlierFile) {
    const int sig = GetParam();
    const fs::path dir = scratch_dir("cli-signal-" + std::to_string(sig));
    const fs::path output = dir / "inventory_master.xlsx";
    put(output, PREVIOUS);
    // Owner read and write (0600) plus group read (0040) give the 0640 checked at the end.
    fs::permissions(output, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The log goes beside the big register, so the listings of this folder show only the output
    // and its temporary file.
    const pid_t pid = start_convert(big_register(), output, big_register().parent_path() / "log");

    // The export has begun once its temporary file is there.
    bool exporting = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!exporting && std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : listing(dir))
            exporting = exporting || is_temporary_name(name, output.filename());
        if (!exporting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, exporting ? sig : SIGKILL);
    // If no temporary file appeared in time, the child was sent SIGKILL instead, so this wait
    // still ends and the check below can show the log. Until it is reaped here, its pid cannot
    // pass to another process.
    const std::string ended = wait_for(pid);
    const std::vector<std::string> left = listing(dir);
    const std::string bytes = slurp(output);
    const mode_t mode = mode_of(output);
    fs::remove_all(dir);

    ASSERT_TRUE(exporting) << "the export never started: "
                           << slurp(big_register().parent_path() / "log");
    // The program must die by the signal itself: for SIGTERM, "signal 15" passes and "exit 143"
    // does not.
    EXPECT_EQ(ended, "signal " + std::to_string(sig));
    EXPECT_EQ(bytes, PREVIOUS);
    EXPECT_EQ(mode, 0640u);
    // front() and back() are undefined on an empty vector, so the test stops here if nothing is
    // left.
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.back(), "inventory_master.xlsx");
    if (sig == SIGKILL) {
        // Nothing can run after SIGKILL: the temporary file stays, as the README says.
        ASSERT_EQ(left.size(), 2u);
        EXPECT_TRUE(is_temporary_name(left.front(), output.filename())) << left.front();
    } else {
        // Together with the check of the last name, a single entry means that only the target
        // remains.
        EXPECT_EQ(left.size(), 1u) << left.front();
    }
}

// sigabbrev_np gives the name without its SIG prefix, so the cases end in INT, TERM, HUP and KILL.
INSTANTIATE_TEST_SUITE_P(Save, CliStopped, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

#endif

}  // namespace
}  // namespace kestrune::testing
