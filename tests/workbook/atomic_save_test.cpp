/*
 * Checks that saving a workbook either replaces the target completely or leaves it as it was, with
 * no temporary file left in the folder. Most tests put known bytes at the target, run an export or
 * save_atomically, and then compare the bytes, the folder listing and the error message. Tests
 * that need to look inside a save pass save_atomically a writer of their own, which runs while the
 * temporary file exists. Some change state of the whole process, such as the file-size limit or
 * the working directory, and put it back before checking results.
 */
#include "files/atomic_save.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>

#include "conversion/output_rows.hpp"
#include "error.hpp"
#include "text/utf8.hpp"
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

// Holds a zero byte and bytes that are no text, so a copy that stops at a zero or converts
// characters shows as a difference. The explicit length is what keeps the zero inside: 17 letters
// and blanks, the three escaped bytes and the literal's own terminator make 21.
const std::string OLD_BYTES = std::string("previous workbook\0\x01\xff", 21);

// Truncates a file that already exists but keeps its inode and permissions. The stream is a
// temporary, so the bytes are flushed and the file closed before the function returns.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, which equals none of the contents expected
// in these tests.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds rows that share one description and differ in their serials. In the exported sheet row 1
// is the heading and column D the description, so the last of three rows has its text in D4.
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

// Returns the message of the Error that f throws. If f returns normally the test is marked as
// failed and the result is empty; ADD_FAILURE is used because FAIL can only return from a function
// without a result. Exceptions of other types pass through to the test framework.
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
    // D4 belongs to the last of the three rows, so the new workbook is there to its end.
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
    // 40,000 characters exceed the 32,767 a cell holds. The message has to name the limit and the
    // cell, D2, which is the description in the first row below the heading.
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
    // Filled in from inside the writer, because the temporary file can be seen only while the save
    // is running.
    std::vector<std::string> during;
    std::string message = error_of([&] {
        save_atomically(target, {}, [&](int fd) {
            during = folder.entries();
            // An ASSERT in a lambda returns from the lambda alone, so the save would carry on
            // after a failure here; error_of would then report that nothing was thrown.
            ASSERT_EQ(::write(fd, "half a file", 11), 11);
            throw Error("writer gave up");
        });
    });
    EXPECT_EQ(message, "writer gave up");
    // One temporary file only, beside the target, named after it.
    ASSERT_EQ(during.size(), 2u);
    // The temporary name is expected first in the listing, since a dot sorts before the "o" of
    // out.xlsx. The six X stand for the part that varies, so only the length is compared: 16 for
    // this target.
    EXPECT_TRUE(during[0].starts_with(".out.xlsx.")) << during[0];
    EXPECT_EQ(during[0].size(), std::string(".out.xlsx.XXXXXX").size());
    EXPECT_EQ(read_file(target), OLD_BYTES);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.xlsx"});
}

TEST(AtomicSave, AFileSizeLimitFailsCleanlyInsteadOfKillingTheProgram) {
    TempFolder folder;
    const std::string target = folder.file("inventory_master.xlsx");
    write_file(target, OLD_BYTES);
    // Built before the limit is lowered, so that only the export runs under it.
    OutputRows rows = rows_of(20000, "Centrifugal pump with a long description");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit goes down. The hard limit stays, because a process without privileges
    // could not raise it again to restore the old value. Writing past the limit raises SIGXFSZ,
    // whose default action ends the process, so reaching the next lines at all is part of the
    // test.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message = error_of([&] { export_to(target, rows); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Checked after the limit is back, since it holds for every file the process writes, including
    // a log the test output may go to.
    EXPECT_TRUE(mentions(message, "file-size limit"));
    EXPECT_EQ(read_file(target), OLD_BYTES);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"inventory_master.xlsx"});
}

TEST(AtomicSave, AMissingFolderIsReportedAndNotCreated) {
    TempFolder folder;
    const std::string missing = folder.file("no such folder");
    // The folder is reported by its own path, without the file name that was to go into it.
    std::string message = error_of([&] { export_to(missing + "/out.xlsx", rows_of(1, "x")); });
    EXPECT_EQ(message, "The folder \"" + missing + "\" does not exist.");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Targets that exist but are no regular file, made in a private folder.
struct SpecialTarget {
    // Also becomes part of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    std::function<void(const std::string& path)> make;
    // The end of the expected message, which starts with the quoted target path.
    const char* refusal;
    std::filesystem::file_type type;  // unchanged afterwards
};

// Found by the test framework through the argument's type; it prints the name where the framework
// would otherwise dump the struct's bytes.
void PrintTo(const SpecialTarget& c, std::ostream* os) { *os << c.name; }

class SpecialTargetTest : public ::testing::TestWithParam<SpecialTarget> {};

TEST_P(SpecialTargetTest, IsRefusedByWhatItIsAndLeftAsItWas) {
    const SpecialTarget& c = GetParam();
    TempFolder folder;
    const std::string target = folder.file("out.xlsx");
    c.make(target);
    // Taken after make, because a case may create more than the target: the link case leaves a
    // pipe beside it.
    const std::vector<std::string> before = folder.entries();
    std::string message = error_of([&] { export_to(target, rows_of(1, "x")); });
    EXPECT_EQ(message, "\"" + target + "\"" + c.refusal);
    // symlink_status does not follow links, so a link must still be a link here and not have been
    // replaced by a regular file.
    EXPECT_EQ(std::filesystem::symlink_status(target).type(), c.type);
    EXPECT_EQ(folder.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    AtomicSave, SpecialTargetTest,
    ::testing::Values(
        SpecialTarget{"Folder", [](const std::string& p) { std::filesystem::create_directory(p); },
                      " is a folder, not a file.", std::filesystem::file_type::directory},
        SpecialTarget{"NamedPipe",
                      [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
                      " is a named pipe, not a file.", std::filesystem::file_type::fifo},
        SpecialTarget{"Socket",
                      [](const std::string& p) {
                          // Binding a Unix socket creates its file, and closing the descriptor
                          // does not remove it, so the target is still there for the export.
                          int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                          ASSERT_GE(fd, 0);
                          sockaddr_un address{};
                          address.sun_family = AF_UNIX;
                          // Strictly less, because the path is copied together with its
                          // terminating zero byte.
                          ASSERT_LT(p.size(), sizeof address.sun_path);
                          std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
                          ASSERT_EQ(
                              ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                          ::close(fd);
                      },
                      " is a socket, not a file.", std::filesystem::file_type::socket},
        SpecialTarget{"LinkToANamedPipe",
                      [](const std::string& p) {
                          // The link is followed before the target is judged: the message speaks
                          // of the pipe, while the type checked afterwards is that of the link.
                          ASSERT_EQ(::mkfifo((p + ".pipe").c_str(), 0644), 0);
                          std::filesystem::create_symlink(p + ".pipe", p);
                      },
                      " is a named pipe, not a file.", std::filesystem::file_type::symlink}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicSave, TheFileBeingConvertedIsNeverReplacedWhateverItIsCalled) {
    TempFolder folder;
    const std::string input = folder.file("register.csv");
    write_file(input, OLD_BYTES);
    std::filesystem::create_directory(folder.file("sub"));
    std::filesystem::create_hard_link(input, folder.file("hard.xlsx"));
    std::filesystem::create_symlink(input, folder.file("sub/link.xlsx"));
    // Five names for one file. The hard link shares no path with the input and is no symbolic
    // link, so comparing path texts, even resolved ones, would not recognise it.
    for (const std::string& target :
         {input, folder.file("sub/../register.csv"), folder.file("./register.csv"),
          folder.file("hard.xlsx"), folder.file("sub/link.xlsx")}) {
        std::string message = error_of(
            [&] { write_inventory_master(target, rows_of(1, "x"), {}, "Plant", "", {}, input); });
        EXPECT_EQ(message, "\"" + target +
                               "\" is the file being converted. Save the workbook under another "
                               "name.");
    }
    EXPECT_EQ(read_file(input), OLD_BYTES);
    // No temporary file is left, and the listing covers the top folder only, so the link inside
    // sub does not appear.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"hard.xlsx", "register.csv", "sub"}));
}

TEST(AtomicSave, ALinkKeepsPointingAtTheFileItNamesWhichIsReplaced) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("shared"));
    std::filesystem::create_directory(folder.file("mine"));
    const std::string real = folder.file("shared/master.xlsx");
    write_file(real, OLD_BYTES);
    const std::string link = folder.file("mine/master.xlsx");
    // A relative link is resolved from the folder that holds the link, not from the working
    // directory. Here again.xlsx leads to mine/master.xlsx and that one to shared/master.xlsx.
    std::filesystem::create_symlink("../shared/master.xlsx", link);
    // A chain of two links, the last one relative to its own folder.
    std::filesystem::create_symlink("master.xlsx", folder.file("mine/again.xlsx"));
    export_to(folder.file("mine/again.xlsx"), rows_of(2, "Valve"));
    // Renaming the new file over the name that was given would turn the link into a regular file
    // and leave the shared one old.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "../shared/master.xlsx");
    EXPECT_EQ(read_workbook(real)["sheets"][0]["cells"]["D3"]["value"], "Valve");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"mine", "shared"}));
    // Counted separately because the listing above does not go into subfolders. One entry means
    // that no temporary file stayed beside the real target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("shared")),
                            std::filesystem::directory_iterator{}),
              1);

    // A link to a file not yet there makes that file.
    std::filesystem::create_symlink("../shared/new.xlsx", folder.file("mine/new.xlsx"));
    export_to(folder.file("mine/new.xlsx"), rows_of(1, "Pump"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("mine/new.xlsx")));
    EXPECT_EQ(read_workbook(folder.file("shared/new.xlsx"))["sheets"][0]["cells"]["D2"]["value"],
              "Pump");
}

// Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file type. If
// stat fails, the test is marked as failed and the result is 0.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

TEST(AtomicSave, AReplacedFileKeepsItsPermissionsAndGroup) {
    TempFolder folder;
    const std::string target = folder.file("private.xlsx");
    for (mode_t mode : {0600, 0640, 0664}) {
        write_file(target, OLD_BYTES);
        // chmod sets the mode exactly, whereas the mode of a newly created file is narrowed by the
        // umask.
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        export_to(target, rows_of(1, "x"));
        EXPECT_EQ(mode_of(target), mode);
    }
    // The permission checks above have already run; a failure among them still counts, and only
    // the owner and group part is skipped.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a file to another owner";
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    export_to(target, rows_of(1, "x"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // A file newly made by root would belong to user 0, so 65534 shows that the owner was carried
    // over from the replaced file.
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

TEST(AtomicSave, AReadOnlyFileIsRefusedAsReadOnly) {
    TempFolder folder;
    const std::string target = folder.file("out.xlsx");
    write_file(target, OLD_BYTES);
    // Renaming over a file needs write permission on its folder, not on the file, so the system
    // alone would let this one be replaced. The refusal is expected for root as well, as this test
    // is not skipped there.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    std::string message = error_of([&] { export_to(target, rows_of(1, "x")); });
    EXPECT_EQ(message, "Cannot replace \"" + target + "\": the file is read-only.");
    EXPECT_EQ(read_file(target), OLD_BYTES);
    EXPECT_EQ(mode_of(target), 0444u);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.xlsx"});
}

TEST(AtomicSave, AnyNameTheFolderTakesCanBeSavedTo) {
    TempFolder folder;
    // 255 bytes is the most ext4 and tmpfs take; "é" is two bytes, so the
    // temporary name's cut falls inside one for some of the lengths.
    for (std::size_t length : {241, 247, 250, 254, 255}) {
        // Fills up with two-byte letters, then one x if a byte is left over. A length of 254
        // leaves 249 bytes before the extension: 124 letters and one x.
        std::string name;
        while (name.size() + 2 <= length - 5) name += "\xC3\xA9";
        name.append(length - 5 - name.size(), 'x');
        name += ".xlsx";
        ASSERT_EQ(name.size(), length);
        std::string temp_name;
        // The writer writes nothing and only looks for the one entry that is not the target. This
        // needs an otherwise empty folder, hence the removal at the end of each round.
        save_atomically(folder.file(name), {}, [&](int) {
            for (const std::string& entry : folder.entries())
                if (entry != name) temp_name = entry;
        });
        EXPECT_TRUE(std::filesystem::exists(folder.file(name))) << length;
        EXPECT_LE(temp_name.size(), 255u);
        // The start of the real name must survive the cut, and the cut must not leave half a
        // letter behind.
        EXPECT_TRUE(temp_name.starts_with(".\xC3\xA9")) << temp_name;
        EXPECT_TRUE(text::is_valid_utf8(temp_name)) << temp_name;
        std::filesystem::remove(folder.file(name));
    }
    std::string message =
        error_of([&] { export_to(folder.file(std::string(256, 'x')), rows_of(1, "x")); });
    EXPECT_TRUE(mentions(message, "The file name is too long.")) << message;
    EXPECT_TRUE(folder.entries().empty());
}

TEST(AtomicSave, RemovingUnfinishedSavesCancelsTheSaveAndKeepsTheOldFile) {
    TempFolder folder;
    const std::string target = folder.file("out.xlsx");
    write_file(target, OLD_BYTES);
    std::vector<std::string> after_removal;
    std::string message = error_of([&] {
        save_atomically(target, {}, [&](int fd) {
            ASSERT_EQ(::write(fd, "partial", 7), 7);
            // The writer goes on and returns normally after this, yet the save must end in an
            // error and not report success for a file that is gone.
            remove_unfinished_saves();  // as a signal handler or a closing window would
            after_removal = folder.entries();
        });
    });
    EXPECT_EQ(after_removal, std::vector<std::string>{"out.xlsx"});
    EXPECT_EQ(message, "The save was cancelled; \"" + target + "\" is unchanged.");
    EXPECT_EQ(read_file(target), OLD_BYTES);
    // The next save is not affected.
    export_to(target, rows_of(1, "x"));
    // The cancellation holds for the save that was running and does not stick to later ones.
    EXPECT_NE(read_file(target), OLD_BYTES);
}

TEST(AtomicSave, AReadOnlyFolderReportsPermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
    TempFolder folder;
    const std::string target = folder.file("out.xlsx");
    write_file(target, OLD_BYTES);
    // Without write permission on the folder no temporary file can be created, although the target
    // itself is still writable.
    std::filesystem::permissions(
        folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string message = error_of([&] { export_to(target, rows_of(1, "x")); });
    EXPECT_TRUE(mentions(message, "Permission denied."));
    EXPECT_EQ(read_file(target), OLD_BYTES);
}

TEST(AtomicSave, APathWithoutFolderSavesInTheWorkingDirectory) {
    TempFolder folder;
    // The working directory belongs to the whole process, so it is put back before the results are
    // read.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    save_atomically("plain.bin", {}, [](int fd) { ASSERT_EQ(::write(fd, "data", 4), 4); });
    std::filesystem::current_path(previous);
    EXPECT_EQ(read_file(folder.file("plain.bin")), "data");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"plain.bin"});
}

}  // namespace
}  // namespace kestrune
