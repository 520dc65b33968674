// Reading with a WorkProgress: the rows read are counted, with their total
// where the reader can tell it, and a cancelled read stops with Cancelled.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "conversion/loader.hpp"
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

}  // namespace
}  // namespace kestrune
