// Export faults that need more than a test of the save path can arrange by
// itself: a read-only folder for a user without root's rights, and full disks
// (the output's and the temporary files'). Each failed save names its reason,
// leaves an existing file at the target byte for byte as it was, and leaves
// no temporary file behind. The missing folder, a folder as the target and
// the file-size limit are in tests/workbook/atomic_save_test.cpp.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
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

std::string listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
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

}  // namespace
}  // namespace kestrune::testing
