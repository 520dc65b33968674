#include "workbook/atomic_save.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "conversion/output_rows.hpp"
#include "error.hpp"
#include "workbook/inventory_writer.hpp"
#include "workbook_reader.hpp"

namespace kestrune {
namespace {

using namespace testing_workbook;
using nlohmann::json;

::testing::AssertionResult mentions(const std::string& message, const std::string& part) {
    if (message.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << message << "\" does not mention \"" << part << "\"";
}

const std::string OLD_BYTES = std::string("previous workbook\0\x01\xff", 21);

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

OutputRows rows_of(std::size_t count, std::string_view description) {
    SourceTable t({"Plant", "Desc", "SN"});
    for (std::size_t i = 0; i < count; ++i) {
        std::string serial = "SN-" + std::to_string(i * 7919 % 100003);
        t.append_row(std::vector<std::string_view>{"North", description, serial});
    }
    ColumnMap m{{"Item Description", {"Desc", 100}}, {"Serial Number", {"SN", 100}}};
    return build_output_rows(t, m, "Plant", {}, "", {});
}

void export_to(const std::string& path, const OutputRows& rows) {
    write_inventory_master(path, rows, {}, "Plant", "", {});
}

std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    ADD_FAILURE() << "no kestrune::Error was thrown";
    return {};
}

TEST(AtomicSave, ReplacesAnExistingFileAndLeavesNothingElse) {
    TempFolder folder;
    const std::string target = folder.file("inventory_master.xlsx");
    write_file(target, OLD_BYTES);
    export_to(target, rows_of(3, "Pump"));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"inventory_master.xlsx"});
    EXPECT_NE(read_file(target), OLD_BYTES);
    json book = read_workbook(target);
    EXPECT_EQ(book["sheets"][0]["cells"]["D4"]["value"], "Pump");
    // The file gets the permissions of any newly created file, not those of a
    // private temporary file.
    write_file(folder.file("plain"), "");
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::status(folder.file("plain")).permissions());
}

TEST(AtomicSave, AFailedWriteKeepsTheExistingFileByteForByte) {
    TempFolder folder;
    const std::string target = folder.file("inventory_master.xlsx");
    write_file(target, OLD_BYTES);
    // One text longer than a cell holds stops the export halfway through the rows.
    const std::string huge(40000, 'x');
    std::string message = error_of([&] { export_to(target, rows_of(5, huge)); });
    EXPECT_TRUE(mentions(message, "32,767"));
    EXPECT_TRUE(mentions(message, "D2"));
    EXPECT_EQ(read_file(target), OLD_BYTES);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"inventory_master.xlsx"});
}

TEST(AtomicSave, FailureInsideTheWriterRemovesTheTemporaryFile) {
    TempFolder folder;
    const std::string target = folder.file("out.xlsx");
    write_file(target, OLD_BYTES);
    std::string seen;
    std::string message = error_of([&] {
        save_atomically(target, [&](const std::string& temp) {
            seen = temp;
            write_file(temp, "half a file");
            throw Error("writer gave up");
        });
    });
    EXPECT_EQ(message, "writer gave up");
    EXPECT_EQ(std::filesystem::path(seen).parent_path(), folder.path());
    EXPECT_EQ(read_file(target), OLD_BYTES);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.xlsx"});
}

TEST(AtomicSave, AFileSizeLimitFailsCleanlyInsteadOfKillingTheProgram) {
    TempFolder folder;
    const std::string target = folder.file("inventory_master.xlsx");
    write_file(target, OLD_BYTES);
    OutputRows rows = rows_of(20000, "Centrifugal pump with a long description");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message = error_of([&] { export_to(target, rows); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(mentions(message, "file-size limit"));
    EXPECT_EQ(read_file(target), OLD_BYTES);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"inventory_master.xlsx"});
}

TEST(AtomicSave, AMissingFolderIsReportedAndNotCreated) {
    TempFolder folder;
    const std::string missing = folder.file("no such folder");
    std::string message = error_of([&] { export_to(missing + "/out.xlsx", rows_of(1, "x")); });
    EXPECT_EQ(message, "The folder \"" + missing + "\" does not exist.");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(AtomicSave, ATargetThatIsAFolderIsRefused) {
    TempFolder folder;
    const std::string target = folder.file("out.xlsx");
    std::filesystem::create_directory(target);
    std::string message = error_of([&] { export_to(target, rows_of(1, "x")); });
    EXPECT_EQ(message, "\"" + target + "\" is a folder, not a file.");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.xlsx"});
}

TEST(AtomicSave, AReadOnlyFolderReportsPermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
    TempFolder folder;
    const std::string target = folder.file("out.xlsx");
    write_file(target, OLD_BYTES);
    std::filesystem::permissions(
        folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string message = error_of([&] { export_to(target, rows_of(1, "x")); });
    EXPECT_TRUE(mentions(message, "Permission denied."));
    EXPECT_EQ(read_file(target), OLD_BYTES);
}

TEST(AtomicSave, APathWithoutFolderSavesInTheWorkingDirectory) {
    TempFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    save_atomically("plain.bin", [](const std::string& temp) { write_file(temp, "data"); });
    std::filesystem::current_path(previous);
    EXPECT_EQ(read_file(folder.file("plain.bin")), "data");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"plain.bin"});
}

}  // namespace
}  // namespace kestrune
