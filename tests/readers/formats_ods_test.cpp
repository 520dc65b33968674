// A big OpenDocument table is parsed in fragments on several threads; the
// table must be the same as from one pass, in order across the cuts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fixtures.hpp"
#include "readers/read_table.hpp"
#include "table_matchers.hpp"

namespace kestrune {
namespace {

using testing::TableTexts;
using testing::texts_of;

// i / 8 as the shortest decimal text: "0.375", "1", "1499.875".
std::string eighths(int i) {
    static const char* const FRACTIONS[] = {"", ".125", ".25", ".375", ".5", ".625", ".75", ".875"};
    return std::to_string(i / 8) + FRACTIONS[i % 8];
}

// The table make_formats.py writes into many_rows.ods.
TableTexts many_rows_table() {
    TableTexts t{{"Plant", "Tag", "Seq", "Rating"}, {}};
    for (int i = 0; i < 12000; ++i) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "T-%05d\nline %d", i, i);
        const std::vector<std::string> row = {"P" + std::to_string(i % 7), tag, std::to_string(i),
                                              eighths(i)};
        for (int r = 0; r < (i % 1000 == 999 ? 3 : 1); ++r) t.rows.push_back(row);
        if (i == 6000) t.rows.insert(t.rows.end(), 5, std::vector<std::string>(4));
    }
    return t;
}

TEST(OdsFragmentsTest, FragmentsAndOnePassGiveTheSameTable) {
    const TableTexts expected = many_rows_table();
    // The comment keeps content.xml from being cut, so this one is one pass.
    for (const char* file : {"many_rows.ods", "many_rows_commented.ods"}) {
        SCOPED_TRACE(file);
        const TableTexts read =
            texts_of(read_table(testing::fixture(std::string("formats/") + file)));
        ASSERT_EQ(read.rows.size(), expected.rows.size());
        EXPECT_EQ(read, expected);
    }
}

}  // namespace
}  // namespace kestrune
