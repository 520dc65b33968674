// The column mapping step: confidence bands, write-back, critical fields, carried columns.
#include "wizard_driver.hpp"

#include <QCheckBox>
#include <QGridLayout>

#include "converter/palette.hpp"

namespace kestrune {
namespace {

// The carry tests rely on this order. With Site as the facility column and six columns taken by
// the master fields of proposal(), Qty, Notes and Cost remain, and their boxes are expected in
// that sequence.
const std::vector<std::string> HEADERS = {"Site", "Area",    "Description", "Vendor", "Model",
                                          "S/N",  "Part No", "Qty",         "Notes",  "Cost"};

// A proposal as the matcher might make it for HEADERS.
ColumnMap proposal() {
    // Vendor serves both Make at 100 and OEM at 40, so one column may stand under two fields. Part
    // No is given 88 so that the write-back test can tell a kept proposal from a hand choice,
    // which gets 100.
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

// The page over a register as step 1 and 2 leave it: Site the facility
// column, the mapping as proposed.
class ColumnStep : public testing::PageHost {
  protected:
    // The choices are in place before a page exists; a test changes them first and then calls
    // show_page(), which builds the rows from them.
    void SetUp() override {
        load_table(testing::make_table(
            HEADERS, {{"North", "A1", "Pump", "ABB", "X1", "S1", "P1", "3", "n", "9"}}));
        state.choices.fac_col = "Site";
        state.choices.col_map = proposal();
    }
    // Tests call this again after changing the state. The member then points at the newer page, so
    // rows and boxes have to be looked up afresh after the call.
    ColumnPage* show_page() { return page = show<ColumnPage>(); }
    QString match_text(const char* field) {
        return mapping_row(field)->findChild<QLabel*>("matchLabel")->text();
    }
    // The order of the children is the order of creation, which the tests compare by index with
    // the column order of the register.
    std::vector<QCheckBox*> carry_boxes() {
        auto boxes = content.findChildren<QCheckBox*>("carryBox");
        return {boxes.begin(), boxes.end()};
    }
    // The ticked carry boxes, as the summary step takes them.
    std::vector<std::string> ticked() const {
        // Reads the flags in the state and not the check boxes, so it also works when the page
        // lists no boxes at all.
        std::vector<std::string> out;
        for (const auto& [column, flag] : state.carry_vars)
            if (flag->value()) out.push_back(column);
        return out;
    }
    ColumnPage* page = nullptr;
};

// One stored mapping and the look it must give. The background is expected on both the row and its
// match label, the foreground on the label alone.
struct BandCase {
    const char* name;
    const char* field;
    const char* column;  // nullptr: no column
    int confidence;
    const char* bg;
    const char* fg;
    const char* text;
};
// GoogleTest finds this by the argument's type and prints the case name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class ColumnPageBands : public ColumnStep, public ::testing::WithParamInterface<BandCase> {};

TEST_P(ColumnPageBands, RowColourAndMatchTextFollowTheStoredConfidence) {
    const BandCase& c = GetParam();
    FieldMapping mapping{std::nullopt, c.confidence};
    // A null column must leave the optional empty: building a std::string from a null pointer is
    // undefined behaviour.
    if (c.column) mapping.column = c.column;
    // Replaces one field of the proposal and has to come before show_page(), since the row takes
    // its colour when the page is built.
    state.choices.col_map[c.field] = mapping;
    show_page();
    QFrame* row = mapping_row(c.field);
    ASSERT_NE(row, nullptr);
    auto* match = row->findChild<QLabel*>("matchLabel");
    EXPECT_EQ(testing::face(row), c.bg);
    EXPECT_EQ(testing::face(match), c.bg);
    EXPECT_EQ(testing::ink(match), c.fg);
    EXPECT_EQ(match->text(), c.text);
    EXPECT_EQ(mapping_list(c.field)->currentText(), c.column ? c.column : "(Not mapped)");
}

// The cases sit on the edges: 75 is green and 74 amber, and a field without a column is red. Stock
// Quantity has bands of its own, green already at 50 and amber instead of red when no column is
// found.
INSTANTIATE_TEST_SUITE_P(Cases, ColumnPageBands,
                         ::testing::Values(BandCase{"At75Green", "Make", "Vendor", 75,
                                                    palette::GREEN_BG, palette::GREEN_FG, "75%"},
                                           BandCase{"At74Amber", "Make", "Vendor", 74,
                                                    palette::AMBER_BG, palette::AMBER_FG, "74%"},
                                           BandCase{"OemFallbackAmber", "OEM", "Vendor", 40,
                                                    palette::AMBER_BG, palette::AMBER_FG, "40%"},
                                           BandCase{"NoColumnRed", "Product Family", nullptr, 0,
                                                    palette::RED_BG, palette::RED_FG, "—"},
                                           BandCase{"StockAt50Green", "Stock Quantity", "Qty", 50,
                                                    palette::GREEN_BG, palette::GREEN_FG, "50%"},
                                           BandCase{"StockNoneAmber", "Stock Quantity", nullptr, 0,
                                                    palette::AMBER_BG, palette::AMBER_FG,
                                                    "Not detected"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColumnStep, AssetRowNamesTheFacilityColumnOrTheTypedNameUntrimmed) {
    show_page();
    EXPECT_TRUE(page_texts().contains("Facility column: 'Site'"));
    // Without a facility column the row falls back to the typed name. The two leading spaces and
    // the trailing one must come through to the label.
    state.choices.fac_col.reset();
    state.single_fac.set("  North Plant ");
    show_page();
    const QStringList texts = page_texts();
    EXPECT_TRUE(texts.contains("Manual: '  North Plant '"));
    EXPECT_TRUE(texts.contains("Auto-generated (sequential)"));
    EXPECT_EQ(texts.count("Auto"), 2);
}

TEST_F(ColumnStep, WriteBackKeepsUnchangedConfidenceGivesHandChoices100AndClearsNotMapped) {
    show_page();
    // Moved away and back before the press: still the proposal.
    mapping_list("Exact OEM Part Number")->setCurrentText("Notes");
    // The final selection is compared with the stored column, not whether the list was touched.
    // Being back on Part No therefore keeps 88, where a change tracker would have written 100.
    mapping_list("Exact OEM Part Number")->setCurrentText("Part No");
    mapping_list("Model / Version")->setCurrentText("Cost");
    mapping_list("OEM")->setCurrentText("(Not mapped)");
    mapping_list("Stock Quantity")->setCurrentText("Notes");
    // Make, Model / Version and Serial Number still have columns, so validate() passes without
    // asking. OEM is not one of the critical fields, although it is now unmapped.
    EXPECT_TRUE(page->validate());

    EXPECT_EQ(mapping_of(state.choices.col_map, "Exact OEM Part Number"),
              (FieldMapping{"Part No", 88}));
    EXPECT_EQ(mapping_of(state.choices.col_map, "Model / Version"), (FieldMapping{"Cost", 100}));
    // Choosing "(Not mapped)" clears the confidence along with the column: the 40 proposed for OEM
    // must not remain.
    EXPECT_EQ(mapping_of(state.choices.col_map, "OEM"), FieldMapping{});
    EXPECT_EQ(mapping_of(state.choices.col_map, "Stock Quantity"), (FieldMapping{"Notes", 100}));
    EXPECT_EQ(mapping_of(state.choices.col_map, "Make"), (FieldMapping{"Vendor", 100}));
    EXPECT_TRUE(dialogs.shown.empty());

    // A second page built from the written state shows that the new confidences drive the bands:
    // Cost at 100 is green, the cleared OEM is red with a dash.
    show_page();
    EXPECT_EQ(match_text("Model / Version"), "100%");
    EXPECT_EQ(testing::face(mapping_row("Model / Version")), palette::GREEN_BG);
    EXPECT_EQ(match_text("OEM"), "—");
    EXPECT_EQ(testing::face(mapping_row("OEM")), palette::RED_BG);
}

TEST_F(ColumnStep, SourceColumnNamedNotMappedCannotBeMapped) {
    std::vector<std::string> headers = HEADERS;
    // Appended last, so that it is the last entry of the list selected below.
    headers.push_back("(Not mapped)");
    load_table(testing::make_table(headers, {}));
    show_page();
    QComboBox* combo = mapping_list("Product Family");
    // Selected by index, because by text the placeholder of the same name would be found first and
    // the source column would not be tested.
    combo->setCurrentIndex(combo->count() - 1);
    EXPECT_TRUE(page->validate());
    EXPECT_EQ(mapping_of(state.choices.col_map, "Product Family"), FieldMapping{});
}

TEST_F(ColumnStep, UnmappedCriticalFieldsAskAndNoStaysWithSelectionsWritten) {
    show_page();
    // Unmapped in another order than the message uses: the text below names Make first and Serial
    // Number last, so the order does not come from the user's clicks.
    for (const char* f : {"Serial Number", "Make", "Model / Version"})
        mapping_list(f)->setCurrentText("(Not mapped)");
    mapping_list("Product Family")->setCurrentText("Notes");
    dialogs.yes_no_answers = {false};
    EXPECT_FALSE(page->validate());

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Unmapped Critical Fields");
    EXPECT_EQ(dialogs.shown[0].text,
              "The following fields are not mapped:\nMake, Model / Version, Serial Number\n\n"
              "These are important for the screening engine.\nContinue anyway?");

    // The selections are written before the question is asked, so answering No keeps the page open
    // without losing the change to Product Family.
    EXPECT_EQ(mapping_of(state.choices.col_map, "Make"), FieldMapping{});
    EXPECT_EQ(mapping_of(state.choices.col_map, "Product Family"), (FieldMapping{"Notes", 100}));

    dialogs.yes_no_answers = {true};
    EXPECT_TRUE(page->validate());
    // The earlier No is not remembered: the second validate() asks again, which makes two boxes in
    // all.
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(ColumnStep, CarryListSkipsMasterAndFacilityColumnsAndTicksStockQuantity) {
    show_page();
    std::vector<QCheckBox*> boxes = carry_boxes();
    // Ten headers less Site and the six columns of master fields leave three. Qty stays listed
    // although Stock Quantity is mapped to it.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]->text(), "Qty  ← Stock Quantity");
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_TRUE(boxes[0]->font().bold());
    EXPECT_EQ(testing::ink(boxes[0]), palette::BRAND_DARK);
    EXPECT_EQ(boxes[1]->text(), "Notes");
    EXPECT_FALSE(boxes[1]->isChecked());
    EXPECT_FALSE(boxes[1]->font().bold());
    // The face is painted in the page's colour, not only stored.
    const QImage painted = boxes[1]->grab().toImage();
    // The pixel in the top right corner lies away from the indicator and the text, so it shows the
    // bare background.
    EXPECT_EQ(painted.pixelColor(painted.width() - 1, 0).name(), palette::PAGE_BG);
    EXPECT_EQ(boxes[2]->text(), "Cost");
    ASSERT_EQ(state.carry_vars.size(), 3u);
    EXPECT_EQ(state.carry_vars[0].first, "Qty");

    // A Stock Quantity column that is also a master field's column is not listed.
    state.choices.col_map["Stock Quantity"] = {"Vendor", 100};
    show_page();
    boxes = carry_boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]->text(), "Qty");
    EXPECT_FALSE(boxes[0]->isChecked());
}

TEST_F(ColumnStep, SevenListedColumnsFillTheGridThreeThreeOne) {
    // With no field mapped, the facility column is the one header held back, which leaves the
    // seven letters.
    state.choices.col_map = {};
    state.choices.fac_col = "Site";
    load_table(testing::make_table({"Site", "a", "b", "c", "d", "e", "f", "g"}, {}));
    show_page();
    std::vector<QCheckBox*> boxes = carry_boxes();
    ASSERT_EQ(boxes.size(), 7u);
    auto* grid = qobject_cast<QGridLayout*>(boxes[0]->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    // Cell j is row j / 3, column j % 3: box 5 is at (1, 2) and box 6 opens the third row at (2,
    // 0).
    const std::pair<int, int> cells[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}};
    for (std::size_t j = 0; j < boxes.size(); ++j) {
        int row, col, rs, cs;
        grid->getItemPosition(grid->indexOf(boxes[j]), &row, &col, &rs, &cs);
        EXPECT_EQ(std::make_pair(row, col), cells[j]) << boxes[j]->text().toStdString();
        EXPECT_EQ(boxes[j]->text().toStdString(), std::string(1, char('a' + j)));
    }
}

TEST_F(ColumnStep, EmptyCarryListKeepsTheEarlierSelectionForTheSummary) {
    show_page();
    // Both defaults are reversed, so the result at the end cannot come from a list built anew with
    // Qty ticked.
    carry_boxes()[1]->setChecked(true);   // Notes
    carry_boxes()[0]->setChecked(false);  // Qty
    // Another file whose every column is a master field's or the facility's.
    load_table(testing::make_table({"Site", "Vendor", "Model", "S/N"}, {{"N", "A", "M", "1"}}));
    state.choices.col_map = {{"Make", {"Vendor", 100}},
                             {"Model / Version", {"Model", 100}},
                             {"Serial Number", {"S/N", 100}}};
    show_page();
    EXPECT_TRUE(carry_boxes().empty());
    EXPECT_FALSE(page_texts().contains("Additional columns to carry through (optional)"));
    // An empty list does not overwrite carry_vars. The three entries of the first register remain,
    // and Notes is still ticked although the new file has no such column.
    ASSERT_EQ(state.carry_vars.size(), 3u);
    EXPECT_TRUE(page->validate());
    EXPECT_EQ(ticked(), (std::vector<std::string>{"Notes"}));
}

}  // namespace
}  // namespace kestrune
