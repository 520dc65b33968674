// Hostile files and a failing export through kestrune-cli, the program a
// batch job runs: it ends with exit status 1 and the wizard's wording, never
// by a signal, within bounded time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>

#include "hostile/bounded_run.hpp"
#include "hostile/hostile_files.hpp"
#include "temp_folder.hpp"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;

#ifdef KESTRUNE_CLI

// "exit <status>: <stdout and stderr>" or "signal <n>: ...". With `input`,
// a shell command whose output is piped into the program.
std::string run_cli(const std::string& args, const std::string& input = "") {
    std::string command =
        (input.empty() ? "" : input + " | ") + "'" + KESTRUNE_CLI + "' " + args + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = ::pclose(pipe);
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status)) + ": " + output;
    return "exit " + std::to_string(WEXITSTATUS(status)) + ": " + output;
}

struct CliCase {
    std::string name;
    std::string file;  // a generated hostile file, or a committed one (data/...)
    std::string expected_start;
};

void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class CliOnHostileInput : public ::testing::TestWithParam<CliCase> {};

TEST_P(CliOnHostileInput, ConvertRefusesWithStatusOne) {
    const CliCase& c = GetParam();
    const fs::path input = c.file.starts_with("data/")
                               ? fs::path(KESTRUNE_TEST_DATA) / c.file.substr(5)
                               : generated_file(c.file);
    const TempFolder folder;
    const fs::path& dir = folder.path();
    Outcome outcome = run_bounded(
        [&] {
            return run_cli("convert '" + input.string() + "' -o '" +
                           (dir / "inventory_master.xlsx").string() + "' --facility Plant");
        },
        Limits{2048, 60});
    const bool nothing_written = fs::is_empty(dir);

    ASSERT_TRUE(outcome.finished) << describe(outcome);
    EXPECT_TRUE(outcome.report.starts_with(c.expected_start)) << outcome.report;
    EXPECT_TRUE(nothing_written);
}

INSTANTIATE_TEST_SUITE_P(
    Convert, CliOnHostileInput,
    ::testing::Values(
        CliCase{"BillionLaughs", "billion_laughs.xlsx", "exit 1: Could not read file:\n"},
        CliCase{"BadCrc", "bad_crc.xlsx", "exit 1: Could not read file:\n"},
        CliCase{"FarCellReference", "far_cell.xlsx", "exit 1: Could not read file:\n"},
        CliCase{"PasswordProtectedXls", "encrypted.xls", "exit 1: Could not read file:\n"},
        CliCase{"XlsThatFreeXlOverReads", "data/hostile/freexl_heap_overread.xls", "exit 1: "},
        CliCase{"InvalidUtf8Csv", "data/hostile/invalid_utf8.csv",
                "exit 1: Could not read file:\n"}),
    [](const auto& info) { return info.param.name; });

TEST(CliExport, MissingFolderIsRefusedWithStatusOne) {
    const std::string input = fs::path(KESTRUNE_TEST_DATA) / "hostile" / "nul_bytes.csv";
    Outcome outcome = run_bounded(
        [&] { return run_cli("convert '" + input + "' -o /nonexistent-kestrune/out.xlsx"); },
        Limits{1024, 60});
    ASSERT_TRUE(outcome.finished) << describe(outcome);
    EXPECT_NE(outcome.report.find("Could not save file:\nThe folder \"/nonexistent-kestrune\" "
                                  "does not exist."),
              std::string::npos)
        << outcome.report;
    EXPECT_TRUE(outcome.report.starts_with("exit 1: ")) << outcome.report;
}

// Input through a pipe is refused at once, never read in part: its head,
// once read to tell the format, could not be read again. A FIFO without a
// writer must not hang the program either.
TEST(CliInput, APipeIsRefusedWithStatusOne) {
    const TempFolder folder;
    const fs::path& dir = folder.path();
    const fs::path fifo = dir / "register.csv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out =
        " -o '" + (dir / "inventory_master.xlsx").string() + "' --facility Plant";
    const std::string advice = ", not a file. Save the register to a file and load that file.";
    struct PipeCase {
        std::string args;
        std::string message;
    };
    const PipeCase cases[] = {
        {"convert /dev/stdin" + out, "\"stdin\" is a pipe" + advice},
        {"convert '" + fifo.string() + "'" + out, "\"register.csv\" is a pipe" + advice}};
    for (const PipeCase& c : cases) {
        Outcome outcome = run_bounded(
            [&] {
                // 20,000 rows of tab text, piped in as a batch job would.
                return run_cli(c.args,
                               "{ printf 'Plant\\tSerial\\n'; seq 20000 | sed 's/.*/P&\\tS-&/'; }");
            },
            Limits{1024, 30});
        ASSERT_TRUE(outcome.finished) << describe(outcome);
        EXPECT_EQ(outcome.report, "exit 1: Could not read file:\n" + c.message + "\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
            << "only the FIFO may be in the folder";
    }
}

#endif

}  // namespace
}  // namespace kestrune::testing
