/*
 * Reads fixture files through read_table and compares the whole table or the whole refusal
 * message, so a changed cell or word fails. The two parameterised tests take both file and
 * expectation from GetParam(), so another file needs another parameter and no new body. The
 * remaining tests cover what hangs on the path itself: its ending, a missing file and a folder.
 */
#include "readers/read_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "fixtures.hpp"
#include "table_matchers.hpp"

namespace kestrune {
namespace {

using testing::FileReadTest;
using testing::FileRefusalTest;
using testing::fixture;
using testing::refusal_of;
using testing::TableTexts;
using testing::texts_of;

TEST_P(FileReadTest, GivesExactlyTheExpectedTable) {
    EXPECT_EQ(texts_of(read_table(fixture(GetParam().file))), GetParam().expected);
}

TEST_P(FileRefusalTest, RefusesWithMessage) {
    EXPECT_EQ(refusal_of(fixture(GetParam().file)), GetParam().message);
}

// Also pins that "007" keeps its zeros and " SN 1 " its outer blanks.
TEST(LoaderFilesTest, UpperCaseCsvNameIsReadAsCsv) {
    EXPECT_EQ(texts_of(read_table(fixture("DATA.CSV"))),
              (TableTexts{{"Plant", "Description", "Serial"},
                          {{"P001", "Pump, main", "007"}, {"P002", "said \"hi\"", " SN 1 "}}}));
}

TEST(LoaderFilesTest, TextFileUnderAnotherNameIsNotAWorkbook) {
    EXPECT_EQ(refusal_of(fixture("data.txt")),
              "This file is plain text, not an Excel workbook. If it is a CSV file, give it a "
              "name ending in .csv and load it again.");
}

TEST(LoaderFilesTest, MissingFileAndFolderAreRefused) {
    EXPECT_EQ(refusal_of(fixture("no such file.csv")),
              "The file \"no such file.csv\" could not be opened: No such file or directory.");
    EXPECT_EQ(refusal_of(fixture("no such file.xlsx")),
              "The file \"no such file.xlsx\" could not be opened: No such file or directory.");
    // The path is the data folder itself; the message names only its last part.
    EXPECT_EQ(refusal_of(KESTRUNE_TEST_DATA), "\"data\" is a folder, not a file.");
}

}  // namespace
}  // namespace kestrune
