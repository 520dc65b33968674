// Step 2: entering it from step 1, the facility table, the single-name form,
// their checks, and rebuilding from state on Back.
#include "wizard_driver.hpp"

#include "converter/palette.hpp"
#include "matching/matcher.hpp"

namespace kestrune {
namespace {

using testing::ShownBox;

class FacilityStep : public testing::Wizard {
  protected:
    // Loads a file whose first column is `facility_header` holding `values`,
    // then goes on to step 2.
    void enter_with(const QByteArray& facility_header, const QByteArrayList& values) {
        QByteArray csv = facility_header + ",Make\n";
        for (const QByteArray& v : values) csv += v + ",ABB\n";
        browse_to(write_file("register.csv", csv));
        ASSERT_TRUE(app.state().src_df.has_value());
        click_next();
        ASSERT_EQ(app.current_page(), 2);
    }

    QStringList listed_values() {
        QStringList out;
        for (auto* l : content()->findChildren<QLabel*>("facilityValue")) out << l->text();
        return out;
    }
    std::vector<QLineEdit*> name_entries() {
        auto entries = content()->findChildren<QLineEdit*>("facilityNameEntry");
        return {entries.begin(), entries.end()};
    }
    QStringList entry_texts() {
        QStringList out;
        for (QLineEdit* e : name_entries()) out << e->text();
        return out;
    }
    QString count_text() { return find<QLabel>("facilityCountLabel")->text(); }
};

TEST_F(FacilityStep, NextWithoutAFileWarnsAndStays) {
    click_next();
    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownBox>{{"warning", "No File", "Please load a spreadsheet first."}}));
    EXPECT_EQ(app.current_page(), 1);
}

TEST_F(FacilityStep, TableListsTheFirstFortyTrimmedTextsInOrderOfFirstAppearance) {
    QByteArrayList values = {"North", "South", "North ", "   ", "", "North", " South"};
    for (int i = 1; i <= 45; ++i) values << QByteArray("F") + QByteArray::number(i);
    enter_with("Facility", values);

    const FacilityMatch expected = detect_facility_col({"Facility", "Make"});
    ASSERT_EQ(expected.column, std::optional<std::string>("Facility"));
    EXPECT_EQ(find<QLabel>("facilityDescription")->text(),
              QString("We detected 'Facility' as a facility/plant column (%1% confidence). "
                      "Rename each value to match your licensed site names if needed.")
                  .arg(expected.confidence));
    EXPECT_EQ(status(), "Map facility names to your licensed Asset values.");

    QStringList listed = {"North", "South", "North", "South"};
    for (int i = 1; i <= 36; ++i) listed << QString("F%1").arg(i);
    EXPECT_EQ(listed_values(), listed);
    EXPECT_EQ(entry_texts(), listed);
    EXPECT_EQ(count_text(), "  40 unique facility value(s) found.");
    auto rows = content()->findChildren<QFrame*>("facilityRow");
    ASSERT_EQ(rows.size(), 40);
    EXPECT_EQ(testing::face(rows[0]), palette::WHITE);
    EXPECT_EQ(testing::face(rows[1]), palette::LIGHT_BG);
    EXPECT_EQ(testing::face(rows[2]), palette::WHITE);

    click_next();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(app.current_page(), 3);
    ASSERT_EQ(app.state().choices.fac_map.size(), 38u) << "a text listed twice is one key";
    EXPECT_EQ(app.state().choices.fac_map.at("North"), "North");
    EXPECT_EQ(app.state().choices.fac_map.at("F36"), "F36");
    EXPECT_FALSE(app.state().choices.fac_map.contains("F37"));
}

TEST_F(FacilityStep, OfTwoRowsWithOneTrimmedTextTheLaterNamesIt) {
    enter_with("Plant", {"North", "South", "North "});
    EXPECT_EQ(listed_values(), (QStringList{"North", "South", "North"}));
    EXPECT_EQ(count_text(), "  3 unique facility value(s) found.");

    std::vector<QLineEdit*> entries = name_entries();
    type_into(entries[0], "");
    type_into(entries[2], "  North Site ");
    click_next();

    EXPECT_TRUE(dialogs.shown.empty()) << "the earlier, cleared entry does not count";
    EXPECT_EQ(app.current_page(), 3);
    EXPECT_EQ(app.state().choices.fac_map,
              (FacilityMap{{"North", "North Site"}, {"South", "South"}}));
}

TEST_F(FacilityStep, BlankNameWarnsAndKeepsTheEntries) {
    enter_with("Plant", {"North", "South"});
    type_into(name_entries()[1], "   ");
    click_next();
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox>{{"warning", "Empty Name",
                                                     "All facility entries must have a name."}}));
    EXPECT_EQ(app.current_page(), 2);
    EXPECT_EQ(entry_texts(), (QStringList{"North", "   "}));
}

TEST_F(FacilityStep, ColumnOfBlanksListsNothingAndGoesOnWithAnEmptyMap) {
    enter_with("Plant", {"", "  ", "\t"});
    EXPECT_TRUE(listed_values().isEmpty());
    EXPECT_EQ(count_text(), "  0 unique facility value(s) found.");
    click_next();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(app.current_page(), 3);
    EXPECT_TRUE(app.state().choices.fac_map.empty());
}

TEST_F(FacilityStep, BackFromStepThreeShowsTheSourceTextsAgain) {
    enter_with("Plant", {"North", "South"});
    type_into(name_entries()[0], "N1");
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    EXPECT_EQ(app.state().choices.fac_map.at("North"), "N1");

    click_back();
    EXPECT_EQ(app.current_page(), 2);
    EXPECT_EQ(status(), "Map facility names to your licensed Asset values.");
    EXPECT_EQ(entry_texts(), (QStringList{"North", "South"}));
}

TEST_F(FacilityStep, EveryNextOnStepOneProposesTheMappingAfresh) {
    enter_with("Plant", {"North"});
    const ColumnMap proposed = app.state().choices.col_map;
    EXPECT_EQ(proposed, match_columns({"Plant", "Make"}));
    // A correction on step 3, taken into the state by going on to step 4.
    click_next();
    set_lists_and_go_on({{"Make", "Plant"}}, {});
    ASSERT_EQ(mapping_of(app.state().choices.col_map, "Make"), (FieldMapping{"Plant", 100}));

    for (int step = 4; step > 1; --step) click_back();
    ASSERT_EQ(app.current_page(), 1);
    click_next();
    EXPECT_EQ(app.state().choices.col_map, proposed);
    EXPECT_EQ(app.state().choices.fac_col, std::optional<std::string>("Plant"));
}

TEST_F(FacilityStep, WithoutAFacilityColumnOneNameServesAllRows) {
    const std::vector<std::string> headers = {"Make", "Model"};
    ASSERT_FALSE(detect_facility_col(headers).column.has_value());
    browse_to(write_file("r.csv", "Make,Model\nABB,X1\n"));
    QApplication::setActiveWindow(&app);
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    EXPECT_EQ(find<QLabel>("facilityDescription")->text(),
              "No facility/plant column detected. Enter the facility name that applies to all "
              "rows in this export.");
    QLineEdit* entry = find<QLineEdit>("singleFacilityEntry");
    EXPECT_TRUE(entry->hasFocus());

    type_into(entry, "   ");
    click_next();
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox>{{"warning", "Missing Facility",
                                                     "Please enter a facility / asset name."}}));
    EXPECT_EQ(app.current_page(), 2);

    type_into(entry, "  Plant A ");
    click_next();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(app.current_page(), 3);
    EXPECT_EQ(app.state().single_fac.value(), "  Plant A ") << "kept as typed";
    EXPECT_EQ(app.state().choices.single_facility, "Plant A") << "the conversion's, trimmed";

    click_back();
    entry = find<QLineEdit>("singleFacilityEntry");
    EXPECT_EQ(entry->text(), "  Plant A ");
    EXPECT_TRUE(entry->hasFocus());
}

// "Next →" on step 1 replaces whatever an earlier pass left in the choices.
class LoadStep : public testing::PageHost {};

TEST_F(LoadStep, NextProposesTheMappingAndFacilityColumnOverAnyStateLeftBehind) {
    load_table(testing::make_table({"Plant", "Make"}, {{"North", "ABB"}}));
    state.choices.fac_col.reset();
    state.choices.fac_confidence = 0;
    state.choices.col_map = {{"Make", {"Plant", 100}}};
    LoadPage* page = show<LoadPage>();
    ASSERT_TRUE(page->validate());
    EXPECT_EQ(state.choices.col_map, match_columns({"Plant", "Make"}));
    const FacilityMatch detected = detect_facility_col({"Plant", "Make"});
    EXPECT_EQ(state.choices.fac_col, std::optional<std::string>("Plant"));
    EXPECT_EQ(state.choices.fac_confidence, detected.confidence);
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace kestrune
