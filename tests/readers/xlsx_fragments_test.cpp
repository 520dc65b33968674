// A sheet big enough to be parsed in many fragments must give the same table
// as the one-pass parse, and report the first damage in document order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fixtures.hpp"
#include "readers/io/zip_archive.hpp"
#include "readers/xlsx_reader.hpp"
#include "readers/xml/xml_fragments.hpp"
#include "table_matchers.hpp"
#include "temp_package.hpp"

namespace kestrune {
namespace {

using testing::MAIN_NS;
using testing::TableTexts;
using testing::TempPackage;
using testing::texts_of;

constexpr int ROWS = 25000;  // some 4 MB of sheet XML

// Prefixed elements, entities, shared and inline strings and numbers.
// Rows from `bad_from` on refer to a shared string that does not exist.
std::string big_sheet(const std::string& after_sheet_data, int bad_from = ROWS) {
    std::string xml = std::string("<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"") + MAIN_NS +
                      "\"><x:sheetData>" + after_sheet_data +
                      "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>Kind</x:t></x:is>"
                      "</x:c><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>Item</x:t></x:is></x:c>"
                      "<x:c r=\"C1\" t=\"inlineStr\"><x:is><x:t>Half</x:t></x:is></x:c></x:row>";
    for (int i = 0; i < ROWS; ++i) {
        const std::string r = std::to_string(i + 2);
        const std::string shared = i >= bad_from ? "99" : std::to_string(i % 7);
        xml += "<x:row r=\"" + r + "\"><x:c r=\"A" + r + "\" t=\"s\"><x:v>" + shared +
               "</x:v></x:c><x:c r=\"B" + r + "\" t=\"inlineStr\"><x:is><x:t>item &amp; " +
               std::to_string(i) + "</x:t></x:is></x:c><x:c r=\"C" + r + "\"><x:v>" +
               std::to_string(i) + ".5</x:v></x:c></x:row>";
    }
    return xml + "</x:sheetData><x:pageMargins left=\"0.7\"/></x:worksheet>";
}

TableTexts expected_table() {
    TableTexts t{{"Kind", "Item", "Half"}, {}};
    for (int i = 0; i < ROWS; ++i)
        t.rows.push_back({"kind " + std::to_string(i % 7), "item & " + std::to_string(i),
                          std::to_string(i) + ".5"});
    return t;
}

SourceTable read(const std::string& sheet_xml) {
    TempPackage package(sheet_xml);
    ZipArchive archive(package.path());
    return read_xlsx(archive);
}

TEST(XlsxFragmentsTest, ManyFragmentsGiveTheOnePassTable) {
    const TableTexts expected = expected_table();
    EXPECT_EQ(texts_of(read(big_sheet(""))), expected);
    // A comment makes cutting unsafe, so this one is parsed in one pass.
    EXPECT_EQ(texts_of(read(big_sheet("<!-- </x:row> -->"))), expected);
}

// Counts rows and notes the first and last row number of its fragment.
class RowSpan : public XmlHandler {
  public:
    void on_start(std::string_view name, XmlAttributes attrs) override {
        if (name != "row") return;
        const int r = std::atoi(plain_attribute(attrs, "r"));
        if (rows_++ == 0) first_ = r;
        last_ = r;
    }
    void on_end(std::string_view) override {}
    void on_text(std::string_view) override {}
    int rows_ = 0, first_ = 0, last_ = 0;
};

TEST(XlsxFragmentsTest, CutsAtRowsAndHandsFragmentsBackInOrder) {
    for (const bool with_comment : {false, true}) {
        TempPackage package(big_sheet(with_comment ? "<!-- x -->" : ""));
        ZipArchive archive(package.path());
        int fragments = 0, rows = 0, last = 0;
        const bool cut = parse_xml_fragments(
            archive, "xl/sheet.xml", {"sheetData", "row"},
            [] { return std::make_unique<RowSpan>(); },
            [&](XmlHandler& h) {
                auto& span = static_cast<RowSpan&>(h);
                EXPECT_EQ(span.first_, last + 1);
                ++fragments;
                rows += span.rows_;
                last = span.last_;
            });
        if (with_comment) {
            EXPECT_FALSE(cut);
        } else {
            EXPECT_TRUE(cut);
            EXPECT_GE(fragments, 3);
            EXPECT_EQ(rows, ROWS + 1);
            EXPECT_EQ(last, ROWS + 1);
        }
    }
}

TEST(XlsxFragmentsTest, ReportsTheFirstDamageInDocumentOrder) {
    for (const std::string& prefix : {std::string(), std::string("<!-- one pass -->")}) {
        EXPECT_EQ(testing::refusal_of([&] { read(big_sheet(prefix, 20000)); }),
                  "The workbook is damaged: cell A20002 refers to shared text 99, which the "
                  "workbook lacks." +
                      testing::DAMAGED_ADVICE);
    }
}

}  // namespace
}  // namespace kestrune
