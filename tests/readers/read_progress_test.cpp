// Reading with a WorkProgress: the rows read are counted, with their total
// where the reader can tell it, and a cancelled read stops with Cancelled.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>

#include "conversion/loader.hpp"
#include "temp_folder.hpp"
#include "temp_package.hpp"
#include "work_progress.hpp"

namespace kestrune {
namespace {

struct Case {
    const char* file;  // under tests/data
    bool knows_total;
};

class ReadProgress : public ::testing::TestWithParam<Case> {
  protected:
    std::string path() const { return std::string(KESTRUNE_TEST_DATA "/") + GetParam().file; }
};

// The data rows that hold a value: a workbook's empty rows store nothing to
// count (lo_types has one), a CSV's every line is a row.
std::size_t rows_with_values(const SourceTable& table) {
    std::size_t n = 0;
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        for (std::size_t c = 0; c < table.column_count(); ++c) {
            if (!table.cell(r, c).empty()) {
                ++n;
                break;
            }
        }
    }
    return n;
}

TEST_P(ReadProgress, CountsTheDataRowsRead) {
    WorkProgress progress;
    const SourceTable table = read_source_table(path(), {}, &progress);
    ASSERT_GT(table.row_count(), 0u);
    EXPECT_EQ(progress.done(), rows_with_values(table));
    EXPECT_EQ(progress.total().has_value(), GetParam().knows_total);
    if (progress.total()) {
        EXPECT_GE(*progress.total(), table.row_count());
    }
}

TEST_P(ReadProgress, ACancelledReadStopsWithCancelled) {
    WorkProgress progress;
    progress.cancel();
    EXPECT_THROW(read_source_table(path(), {}, &progress), Cancelled);
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadProgress,
                         ::testing::Values(Case{"cli/plant.csv", true},
                                           Case{"lo_types.xlsx", false},
                                           Case{"register.xlsm", false},
                                           Case{"register.ods", false},
                                           Case{"lo_types.xls", false},
                                           Case{"xlsb/cells.xlsb", false}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Cancel is heeded inside a single element, before any row is read: a file
// whose first element would take long (here one of a million attributes,
// else refused for them) stops with Cancelled, in every format it can be in.
TEST(ReadProgress, CancelStopsAReadInsideItsFirstElement) {
    std::string flood;
    for (int i = 0; i < 1'000'000; ++i) flood += " a" + std::to_string(i) + "=\"1\"";
    testing::TempFolder folder;
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder.file(name), std::ios::binary) << text;
        return folder.file(name);
    };
    const testing::TempPackage xlsx("<worksheet><sheetData><row" + flood +
                                    "><c><v>1</v></c></row></sheetData></worksheet>");
    const std::string files[] = {
        xlsx.path(),
        write("page.xls", "<html><body><table><tr><td" + flood + ">x</td></tr></table>"),
        write("export.xml",
              "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:"
              "spreadsheet\"><Worksheet" + flood + "><Table><Row><Cell/></Row></Table>"
              "</Worksheet></Workbook>")};
    for (const std::string& file : files) {
        WorkProgress progress;
        progress.cancel();
        EXPECT_THROW(read_source_table(file, {}, &progress), Cancelled) << file;
        // Not cancelled, the same file is refused for its attributes.
        WorkProgress running;
        try {
            read_source_table(file, {}, &running);
            ADD_FAILURE() << file << " was read";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("attributes"), std::string::npos)
                << file << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace kestrune
