// The column mapping step: confidence bands, write-back, critical fields, carried columns.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGridLayout>

#include "converter/palette.hpp"
#include "converter/scripted_dialogs.hpp"
#include "page_probe.hpp"

namespace kestrune {
namespace {

using testing::ScriptedDialogs;

const std::vector<std::string> HEADERS = {"Site", "Area",    "Description", "Vendor", "Model",
                                          "S/N",  "Part No", "Qty",         "Notes",  "Cost"};

// A proposal as the matcher might make it for HEADERS.
ColumnMap proposal() {
    return {{"Physical Location", {"Area", 100}},
            {"Item Description", {"Description", 100}},
            {"Make", {"Vendor", 100}},
            {"Model / Version", {"Model", 100}},
            {"OEM", {"Vendor", 40}},
            {"Product Family", {}},
            {"Serial Number", {"S/N", 100}},
            {"Exact OEM Part Number", {"Part No", 88}},
            {"Stock Quantity", {"Qty", 100}}};
}

class ColumnPage : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::load_table(app, testing::make_table(HEADERS, {{"North", "A1", "Pump", "ABB", "X1",
                                                                "S1", "P1", "3", "n", "9"}}));
        app.fac_col = "Site";
        app.col_map = proposal();
    }
    QString match_text(const char* field) {
        return testing::mapping_row(app, field)->findChild<QLabel*>("match_label")->text();
    }
    std::vector<QCheckBox*> carry_boxes() {
        auto boxes = app.content->findChildren<QCheckBox*>("carry_box");
        return {boxes.begin(), boxes.end()};
    }

    ScriptedDialogs dialogs;
    ConverterApp app{dialogs};
};

struct BandCase {
    std::string name;
    std::string field;
    FieldMapping mapping;
    const char* bg;
    const char* fg;
    QString text;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class ColumnPageBands : public ColumnPage, public ::testing::WithParamInterface<BandCase> {};

TEST_P(ColumnPageBands, RowColourAndMatchTextFollowTheStoredConfidence) {
    const BandCase& c = GetParam();
    app.col_map[c.field] = c.mapping;
    app._show_column_page();
    QFrame* row = testing::mapping_row(app, QString::fromStdString(c.field));
    ASSERT_NE(row, nullptr);
    auto* match = row->findChild<QLabel*>("match_label");
    EXPECT_EQ(testing::face(row), c.bg);
    EXPECT_EQ(testing::face(match), c.bg);
    EXPECT_EQ(testing::ink(match), c.fg);
    EXPECT_EQ(match->text(), c.text);
    EXPECT_EQ(row->findChild<QComboBox*>()->currentText(),
              c.mapping.column ? QString::fromStdString(*c.mapping.column) : "(Not mapped)");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnPageBands,
    ::testing::Values(
        BandCase{"At75Green", "Make", {"Vendor", 75}, palette::GREEN_BG, palette::GREEN_FG, "75%"},
        BandCase{"At74Amber", "Make", {"Vendor", 74}, palette::AMBER_BG, palette::AMBER_FG, "74%"},
        BandCase{
            "OemFallbackAmber", "OEM", {"Vendor", 40}, palette::AMBER_BG, palette::AMBER_FG, "40%"},
        BandCase{"NoColumnRed", "Product Family", {}, palette::RED_BG, palette::RED_FG, "—"},
        BandCase{"StockAt50Green",
                 "Stock Quantity",
                 {"Qty", 50},
                 palette::GREEN_BG,
                 palette::GREEN_FG,
                 "50%"},
        BandCase{"StockNoneAmber",
                 "Stock Quantity",
                 {},
                 palette::AMBER_BG,
                 palette::AMBER_FG,
                 "Not detected"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ColumnPage, AssetRowNamesTheFacilityColumnOrTheTypedNameUntrimmed) {
    app._show_column_page();
    EXPECT_TRUE(testing::page_texts(app).contains("Facility column: 'Site'"));
    app.fac_col.reset();
    app.single_fac.set("  North Plant ");
    app._show_column_page();
    const QStringList texts = testing::page_texts(app);
    EXPECT_TRUE(texts.contains("Manual: '  North Plant '"));
    EXPECT_TRUE(texts.contains("Auto-generated (sequential)"));
    EXPECT_EQ(texts.count("Auto"), 2);
}

TEST_F(ColumnPage, WriteBackKeepsUnchangedConfidenceGivesHandChoices100AndClearsNotMapped) {
    app._show_column_page();
    // Moved away and back before the press: still the proposal.
    testing::mapping_combo(app, "Exact OEM Part Number")->setCurrentText("Notes");
    testing::mapping_combo(app, "Exact OEM Part Number")->setCurrentText("Part No");
    testing::mapping_combo(app, "Model / Version")->setCurrentText("Cost");
    testing::mapping_combo(app, "OEM")->setCurrentText("(Not mapped)");
    testing::mapping_combo(app, "Stock Quantity")->setCurrentText("Notes");
    app._validate_columns();

    EXPECT_EQ(app.current_page, 4);
    EXPECT_EQ(mapping_of(app.col_map, "Exact OEM Part Number"), (FieldMapping{"Part No", 88}));
    EXPECT_EQ(mapping_of(app.col_map, "Model / Version"), (FieldMapping{"Cost", 100}));
    EXPECT_EQ(mapping_of(app.col_map, "OEM"), FieldMapping{});
    EXPECT_EQ(mapping_of(app.col_map, "Stock Quantity"), (FieldMapping{"Notes", 100}));
    EXPECT_EQ(mapping_of(app.col_map, "Make"), (FieldMapping{"Vendor", 100}));
    EXPECT_TRUE(dialogs.shown.empty());

    app._show_column_page();
    EXPECT_EQ(match_text("Model / Version"), "100%");
    EXPECT_EQ(testing::face(testing::mapping_row(app, "Model / Version")), palette::GREEN_BG);
    EXPECT_EQ(match_text("OEM"), "—");
    EXPECT_EQ(testing::face(testing::mapping_row(app, "OEM")), palette::RED_BG);
}

TEST_F(ColumnPage, SourceColumnNamedNotMappedCannotBeMapped) {
    std::vector<std::string> headers = HEADERS;
    headers.push_back("(Not mapped)");
    testing::load_table(app, testing::make_table(headers, {}));
    app._show_column_page();
    QComboBox* combo = testing::mapping_combo(app, "Product Family");
    combo->setCurrentIndex(combo->count() - 1);
    app._validate_columns();
    EXPECT_EQ(mapping_of(app.col_map, "Product Family"), FieldMapping{});
}

TEST_F(ColumnPage, UnmappedCriticalFieldsAskAndNoStaysWithSelectionsWritten) {
    app._show_column_page();
    for (const char* f : {"Serial Number", "Make", "Model / Version"})
        testing::mapping_combo(app, f)->setCurrentText("(Not mapped)");
    testing::mapping_combo(app, "Product Family")->setCurrentText("Notes");
    dialogs.yes_no_answers = {false};
    app._validate_columns();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Unmapped Critical Fields");
    EXPECT_EQ(dialogs.shown[0].text,
              "The following fields are not mapped:\nMake, Model / Version, Serial Number\n\n"
              "These are important for the screening engine.\nContinue anyway?");
    EXPECT_EQ(app.current_page, 3);
    EXPECT_EQ(mapping_of(app.col_map, "Make"), FieldMapping{});
    EXPECT_EQ(mapping_of(app.col_map, "Product Family"), (FieldMapping{"Notes", 100}));

    dialogs.yes_no_answers = {true};
    app._validate_columns();
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(app.current_page, 4);
}

TEST_F(ColumnPage, CarryListSkipsMasterAndFacilityColumnsAndTicksStockQuantity) {
    app._show_column_page();
    std::vector<QCheckBox*> boxes = carry_boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]->text(), "Qty  ← Stock Quantity");
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_TRUE(boxes[0]->font().bold());
    EXPECT_EQ(testing::ink(boxes[0]), palette::BRAND_DARK);
    EXPECT_EQ(boxes[1]->text(), "Notes");
    EXPECT_FALSE(boxes[1]->isChecked());
    EXPECT_FALSE(boxes[1]->font().bold());
    EXPECT_EQ(boxes[2]->text(), "Cost");
    ASSERT_EQ(app.carry_vars.size(), 3u);
    EXPECT_EQ(app.carry_vars[0].first, "Qty");

    // A Stock Quantity column that is also a master field's column is not listed.
    app.col_map["Stock Quantity"] = {"Vendor", 100};
    app._show_column_page();
    boxes = carry_boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]->text(), "Qty");
    EXPECT_FALSE(boxes[0]->isChecked());
}

TEST_F(ColumnPage, SevenListedColumnsFillTheGridThreeThreeOne) {
    app.col_map = {};
    app.fac_col = "Site";
    testing::load_table(app, testing::make_table({"Site", "a", "b", "c", "d", "e", "f", "g"}, {}));
    app._show_column_page();
    std::vector<QCheckBox*> boxes = carry_boxes();
    ASSERT_EQ(boxes.size(), 7u);
    auto* grid = qobject_cast<QGridLayout*>(boxes[0]->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    const std::pair<int, int> cells[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}};
    for (std::size_t j = 0; j < boxes.size(); ++j) {
        int row, col, rs, cs;
        grid->getItemPosition(grid->indexOf(boxes[j]), &row, &col, &rs, &cs);
        EXPECT_EQ(std::make_pair(row, col), cells[j]) << boxes[j]->text().toStdString();
        EXPECT_EQ(boxes[j]->text().toStdString(), std::string(1, char('a' + j)));
    }
}

TEST_F(ColumnPage, EmptyCarryListKeepsTheEarlierSelectionForTheSummary) {
    app._show_column_page();
    carry_boxes()[1]->setChecked(true);   // Notes
    carry_boxes()[0]->setChecked(false);  // Qty
    // Another file whose every column is a master field's or the facility's.
    testing::load_table(
        app, testing::make_table({"Site", "Vendor", "Model", "S/N"}, {{"N", "A", "M", "1"}}));
    app.col_map = {{"Make", {"Vendor", 100}},
                   {"Model / Version", {"Model", 100}},
                   {"Serial Number", {"S/N", 100}}};
    app._show_column_page();
    EXPECT_TRUE(carry_boxes().empty());
    EXPECT_FALSE(
        testing::page_texts(app).contains("Additional columns to carry through (optional)"));
    ASSERT_EQ(app.carry_vars.size(), 3u);
    app._validate_columns();
    EXPECT_EQ(app.current_page, 4);
    EXPECT_EQ(app._keep_optional, (std::vector<std::string>{"Notes"}));
}

}  // namespace
}  // namespace kestrune
