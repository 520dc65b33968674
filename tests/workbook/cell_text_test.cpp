// Cell texts reach the reader exactly as they were, whatever characters they
// hold, and texts no cell can hold are refused with the cell's name.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "conversion/output_rows.hpp"
#include "error.hpp"
#include "matching/vocabulary.hpp"
#include "workbook/inventory_writer.hpp"
#include "workbook_reader.hpp"

namespace kestrune {
namespace {

using namespace testing_workbook;
using namespace std::string_literals;
using nlohmann::json;

struct TextCase {
    const char* label;
    std::string text;
};

// Each text holds something XML or the workbook format would alter if written plainly. A parser
// turns a bare carriage return into a line feed, and most control characters, U+FFFE and U+FFFF
// are not allowed in XML 1.0. The format writes such characters as _xHHHH_, so a literal "_x0041_"
// would be read as "A" unless its underscore is escaped as _x005F_. The s suffix keeps the zero
// byte and what follows it.
const std::vector<TextCase> TEXTS = {
    {"xml_markup", "A & B <tag> \"quoted\" 'single' ]]>"},
    {"spaces_at_both_ends", "  padded  "},
    {"tab_and_line_feed", "\tone\ntwo\n"},
    {"carriage_returns", "line\r\nbreak\rend"},
    {"control_characters", "nul\0soh\x01 esc\x1b us\x1f"s},
    {"literal_escape", "_x0041_ stays and _x00e9_ too"},
    {"literal_escaped_underscore", "_x005F_x0041_"},
    {"near_escapes", "_x41_ _xGGGG_ _x0041 a_b _"},
    {"noncharacters", "\xEF\xBF\xBE and \xEF\xBF\xBF"},
    {"unicode", "M\xC3\xBCller \xE2\x80\x94 \xE6\xB3\xB5 \xF0\x9F\x98\x80"},
};

// One workbook holds every case, one per row in the carried column "Text".
class CellText : public ::testing::TestWithParam<std::size_t> {
  protected:
    // Runs once before the first case, so the workbook is written and the Python reader started
    // once for all of them.
    static void SetUpTestSuite() {
        // Straight into the rows: building them would trim the texts.
        std::vector<std::string> columns(MANDATORY_FIELDS.begin(), MANDATORY_FIELDS.end());
        columns.push_back("Text");
        // Each row needs a value for every column: ten mandatory fields, then "Text" as the
        // eleventh, which is column K.
        OutputRows rows(columns);
        for (const TextCase& c : TEXTS)
            rows.append_row(
                std::vector<std::string_view>{"P", "", "", "", "", "", "", "", "", "", c.text});
        const std::vector<std::string> keep = {"Text"};
        TempFolder folder;
        const std::string path = folder.file("texts.xlsx");
        write_inventory_master(path, rows, {}, "Plant", "", keep);
        // The folder goes away when this function ends; the parsed first sheet is all that the
        // cases use.
        inventory_ = new json(read_workbook(path)["sheets"][0]);
    }
    static void TearDownTestSuite() {
        delete inventory_;
        inventory_ = nullptr;
    }
    // Static because GoogleTest makes a new fixture object for each case. It is set from
    // SetUpTestSuite to TearDownTestSuite.
    static json* inventory_;
};
json* CellText::inventory_ = nullptr;

TEST_P(CellText, ComesBackExactlyAsAStringCell) {
    const std::size_t i = GetParam();
    // Row 1 holds the headings and rows count from 1, so case 0 is in K2 and case 9 in K11.
    const json& c = (*inventory_)["cells"]["K" + std::to_string(i + 2)];
    // "s" is openpyxl's type for a string; a text taken for a number or a formula would show
    // another one.
    EXPECT_EQ(c["type"], "s");
    EXPECT_EQ(c["value"], TEXTS[i].text);
}

INSTANTIATE_TEST_SUITE_P(Texts, CellText, ::testing::Range<std::size_t>(0, TEXTS.size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(TEXTS[info.param].label);
                         });

// Excel counts a cell's characters in UTF-16 units and holds 32,767 of them.
struct LimitCase {
    const char* label;
    std::string text;
    // Whether the text is within the limit, which picks the branch the test takes.
    bool fits;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.label; }

std::string repeated(std::string_view unit, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += unit;
    return s;
}

class CellLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CellLimit, LongestTextFitsAndOneMoreIsRefused) {
    const LimitCase& c = GetParam();
    SourceTable t({"Plant", "Text"});
    // A short row comes first so that the tested text lands in K3. The refusal must then name the
    // row that failed, not simply the first.
    t.append_row(std::vector<std::string_view>{"P", "short"});
    t.append_row(std::vector<std::string_view>{"P", c.text});
    const std::vector<std::string> keep = {"Text"};
    OutputRows rows = build_output_rows(t, {}, "Plant", {}, "", keep);
    TempFolder folder;
    const std::string path = folder.file("limit.xlsx");
    if (c.fits) {
        write_inventory_master(path, rows, {}, "Plant", "", keep);
        EXPECT_EQ(read_workbook(path)["sheets"][0]["cells"]["K3"]["value"], c.text);
        return;
    }
    try {
        write_inventory_master(path, rows, {}, "Plant", "", keep);
        // Reached only if nothing was thrown. FAIL records the failure and leaves the test.
        FAIL() << "the text was written";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The text for cell K3 of the sheet \"Inventory\" is longer than the 32,767 "
                  "characters a spreadsheet cell can hold.");
    }
    // Neither the workbook nor a temporary file may remain after a refusal.
    EXPECT_TRUE(folder.entries().empty());
}

// The cases tell UTF-16 units from bytes and from code points. 32,767 times "é" is 65,534 bytes
// but 32,767 units, and fits. The emoji takes two units: 16,383 of them and an "x" make 32,767 and
// fit, while 16,384 make 32,768 and are refused, though they are far fewer code points.
INSTANTIATE_TEST_SUITE_P(
    Lengths, CellLimit,
    ::testing::Values(LimitCase{"ascii_32767", std::string(32767, 'x'), true},
                      LimitCase{"ascii_32768", std::string(32768, 'x'), false},
                      LimitCase{"two_byte_32767", repeated("\xC3\xA9", 32767), true},
                      LimitCase{"astral_16383_plus_1", repeated("\xF0\x9F\x98\x80", 16383) + "x",
                                true},
                      LimitCase{"astral_16384", repeated("\xF0\x9F\x98\x80", 16384), false}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.label); });

TEST(CellTextRefused, InvalidUtf8NamesTheCell) {
    SourceTable t({"Plant", "Text"});
    // In UTF-8 the byte E9 opens a three-byte sequence, and here the text ends right after it.
    t.append_row(std::vector<std::string_view>{"P", "caf\xE9"});  // Latin-1, not UTF-8
    const std::vector<std::string> keep = {"Text"};
    TempFolder folder;
    try {
        write_inventory_master(folder.file("bad.xlsx"),
                               build_output_rows(t, {}, "Plant", {}, "", keep), {}, "Plant", "",
                               keep);
        FAIL() << "the text was written";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The text for cell K2 of the sheet \"Inventory\" is not valid UTF-8.");
    }
    EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
}  // namespace kestrune
