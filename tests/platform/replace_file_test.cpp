// platform/replace_file: the step that puts a finished save in place.
#include "platform/replace_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_folder.hpp"

namespace kestrune::platform {
namespace {

// Gives the whole file as text. A file that cannot be opened gives an empty text as well, so a
// comparison with "new" also shows that the file is there.
std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ReplaceFile, ReplacesAnExistingTarget) {
    testing::TempFolder folder;
    std::ofstream(folder.file("master.xlsx")) << "old";
    std::ofstream(folder.file(".master.xlsx.abcdef")) << "new";
    EXPECT_EQ(replace_file(folder.file(".master.xlsx.abcdef"), folder.file("master.xlsx")), 0);
    EXPECT_EQ(contents(folder.file("master.xlsx")), "new");
    // The whole folder is compared, so a temporary file left behind, as by a copy, would fail the
    // test.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"master.xlsx"});
}

TEST(ReplaceFile, CreatesAMissingTarget) {
    testing::TempFolder folder;
    std::ofstream(folder.file(".Zählerstände.xlsx.abcdef")) << "new";
    EXPECT_EQ(replace_file(folder.file(".Zählerstände.xlsx.abcdef"), folder.file("Zählerstände.xlsx")),
              0);
    EXPECT_EQ(contents(folder.file("Zählerstände.xlsx")), "new");
}

TEST(ReplaceFile, FailureLeavesBothFilesAsTheyWere) {
    testing::TempFolder folder;
    // A file cannot be renamed over a folder, which gives a failure without special rights or a
    // full disk.
    std::filesystem::create_directory(folder.file("a folder"));
    std::ofstream(folder.file(".t")) << "new";
    EXPECT_EQ(replace_file(folder.file(".t"), folder.file("a folder")), EISDIR);
    EXPECT_EQ(contents(folder.file(".t")), "new");
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("a folder")));
    // This time the source is missing, which is an error; a missing target alone is none, as the
    // test above shows.
    EXPECT_EQ(replace_file(folder.file(".gone"), folder.file("x")), ENOENT);
}

// The Windows codes are plain numbers here, so the mapping can be checked without Windows headers.
// Several codes may share one errno, as 32 and 1175 do.
TEST(ErrnoFromWindowsError, NamesTheSentencesFailureReasonKnows) {
    EXPECT_EQ(errno_from_windows_error(5), EACCES);     // ERROR_ACCESS_DENIED
    EXPECT_EQ(errno_from_windows_error(32), EBUSY);     // ERROR_SHARING_VIOLATION
    EXPECT_EQ(errno_from_windows_error(1175), EBUSY);   // ERROR_UNABLE_TO_REMOVE_REPLACED
    EXPECT_EQ(errno_from_windows_error(112), ENOSPC);   // ERROR_DISK_FULL
    EXPECT_EQ(errno_from_windows_error(3), ENOENT);     // ERROR_PATH_NOT_FOUND
    EXPECT_EQ(errno_from_windows_error(206), ENAMETOOLONG);
    EXPECT_EQ(errno_from_windows_error(19), EROFS);     // ERROR_WRITE_PROTECT
    // A code with no errno of its own gives EIO, not 0, which would read as success.
    EXPECT_EQ(errno_from_windows_error(9999), EIO);
}

}  // namespace
}  // namespace kestrune::platform
