// Step 2: entering it from step 1, the facility table, the single-name form,
// their checks, and rebuilding from state on Back.
#include "wizard_driver.hpp"

#include <ostream>

#include "converter/palette.hpp"
#include "matching/matcher.hpp"

namespace kestrune {
namespace {

using testing::ShownBox;

// Every helper searches the page now showing instead of keeping widgets, because going forward,
// going back or choosing another column replaces the page's widgets. ASSERT_ macros in a helper
// return from that helper alone, so after a failed entry the calling test still runs on.
class FacilityStep : public testing::Wizard {
  protected:
    // Loads a file whose first column is `facility_header` holding `values`,
    // then goes on to step 2.
    void enter_with(const QByteArray& facility_header, const QByteArrayList& values) {
        // Values go in unquoted, so a test value must hold no comma, quote or line break. The
        // constant Make cell keeps a row with a blank facility from being an empty line: ""
        // becomes ",ABB".
        QByteArray csv = facility_header + ",Make\n";
        for (const QByteArray& v : values) csv += v + ",ABB\n";
        browse_to(write_file("register.csv", csv));
        ASSERT_TRUE(app.state().src_df.has_value());
        click_next();
        ASSERT_EQ(app.current_page(), 2);
    }

    // The texts come back in the order findChildren walks the page, which the tests read as the
    // row order of the table.
    QStringList listed_values() {
        QStringList out;
        for (auto* l : content()->findChildren<QLabel*>("facilityValue")) out << l->text();
        return out;
    }
    // The entries belong to the page. Use the pointers only while that page stands, and ask again
    // after a step change or a new choice in the column list.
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
    // Repeats are judged on the raw text and blanks are dropped before the limit applies. "North"
    // and "North " are thus two rows, the second plain "North" adds none, and the blank texts use
    // up no place: North, South, North, South and F1 to F36 make 40.
    QByteArrayList values = {"North", "South", "North ", "   ", "", "North", " South"};
    for (int i = 1; i <= 45; ++i) values << QByteArray("F") + QByteArray::number(i);
    enter_with("Facility", values);

    // The confidence in the expected sentence is taken from the matcher, so a change in its
    // scoring does not break this test; only the detected column is fixed.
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
    // The label counts the rows listed, not what the file holds: there are 49 distinct non-blank
    // raw texts here, 4 plus F1 to F45.
    EXPECT_EQ(count_text(), "  40 unique facility value(s) found.");
    auto rows = content()->findChildren<QFrame*>("facilityRow");
    ASSERT_EQ(rows.size(), 40);
    EXPECT_EQ(testing::face(rows[0]), palette::WHITE);
    EXPECT_EQ(testing::face(rows[1]), palette::LIGHT_BG);
    EXPECT_EQ(testing::face(rows[2]), palette::WHITE);

    click_next();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(app.current_page(), 3);
    // The map is keyed by trimmed text, so the 40 rows give 38 keys: North, South and F1 to F36.
    // Values past the limit, from F37 on, get no key at all.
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
    // Entries 0 and 2 share the key "North". The cleared one would raise the empty-name warning if
    // each entry were checked by itself; the check has to look at the names left after the later
    // row has replaced the earlier one.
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
    // The refused Next leaves the page as it was: the three spaces are still in the entry, neither
    // trimmed nor set back to "South".
    EXPECT_EQ(entry_texts(), (QStringList{"North", "   "}));
}

TEST_F(FacilityStep, ColumnOfBlanksListsNothingAndGoesOnWithAnEmptyMap) {
    // A tab counts as blank just as spaces do. With no entries there is no name to find empty, so
    // the empty-name check must let the page pass.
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
    // The table is filled from the source column and not from fac_map, so the rename to "N1" is
    // not shown again and the entry reads "North".
    EXPECT_EQ(entry_texts(), (QStringList{"North", "South"}));
}

TEST_F(FacilityStep, EveryNextOnStepOneProposesTheMappingAfresh) {
    enter_with("Plant", {"North"});
    // This has to be a copy: the state's own map is changed by the correction below and is
    // compared with this one at the end.
    const ColumnMap proposed = app.state().choices.col_map;
    EXPECT_EQ(proposed, match_columns({"Plant", "Make"}));
    // A correction on step 3, taken into the state by going on to step 4.
    click_next();
    set_lists_and_go_on({{"Make", "Plant"}}, {});
    // Shows that the correction really reached the state, with the 100 that a hand-made choice
    // carries. Without this check the final comparison could pass with nothing to undo.
    ASSERT_EQ(mapping_of(app.state().choices.col_map, "Make"), (FieldMapping{"Plant", 100}));

    // Three steps back, 4 to 3 to 2 to 1, because the proposal is made on leaving step 1 and not
    // on entering step 2.
    for (int step = 4; step > 1; --step) click_back();
    ASSERT_EQ(app.current_page(), 1);
    click_next();
    EXPECT_EQ(app.state().choices.col_map, proposed);
    EXPECT_EQ(app.state().choices.fac_col, std::optional<std::string>("Plant"));
}

TEST_F(FacilityStep, WithoutAFacilityColumnOneNameServesAllRows) {
    const std::vector<std::string> headers = {"Make", "Model"};
    // Guards the premise of the test: if the matcher ever took "Make" or "Model" for a facility
    // column, the single-name form would not appear. The list must match the header line written
    // below.
    ASSERT_FALSE(detect_facility_col(headers).column.has_value());
    browse_to(write_file("r.csv", "Make,Model\nABB,X1\n"));
    // A widget reports hasFocus() only inside the active window, so the window is activated before
    // the page that places the focus is shown.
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
    // The recorder keeps earlier boxes, so a size still at 1 means this second Next raised no
    // warning.
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(app.current_page(), 3);
    EXPECT_EQ(app.state().single_fac.value(), "  Plant A ") << "kept as typed";
    EXPECT_EQ(app.state().choices.single_facility, "Plant A") << "the conversion's, trimmed";

    click_back();
    // Back builds the page anew, so the entry is looked up again; the old pointer belongs to the
    // page that was replaced. The new entry is filled from single_fac, which is why the outer
    // spaces return.
    entry = find<QLineEdit>("singleFacilityEntry");
    EXPECT_EQ(entry->text(), "  Plant A ");
    EXPECT_TRUE(entry->hasFocus());
}

// A German register: no synonym resembles "Werk", so the matcher proposes
// "Description" at 53%; the fourth row has no plant.
const QByteArray WERK_REGISTER =
    "Werk,Description,Manufacturer,Model,Serial No\n"
    "P1,Pump,Acme,X1,S1\n"
    "P2,Valve,Beta,V2,S2\n"
    ",Motor,Acme,X1,S3\n"
    "P3,Fan,Acme,X1,S4\n"
    "P1,Seal,Beta,V9,S1\n";

// Must equal the list's item to the character, dash included, because the lookup in choose()
// matches whole texts.
const QString NONE_ITEM = QStringLiteral("(none — one name for every row)");

// Step 2's "Facility column:" list: choosing a column, or none, rebuilds the
// form below it, and the later steps follow the choice.
class FacilityColumnList : public FacilityStep {
  protected:
    // Takes a whole CSV text, where enter_with builds two columns, so that tests here can decide
    // which columns compete for the facility role.
    void enter(const QByteArray& csv) {
        browse_to(write_file("register.csv", csv));
        ASSERT_TRUE(app.state().src_df.has_value());
        click_next();
        ASSERT_EQ(app.current_page(), 2);
    }
    QComboBox* list() { return find<QComboBox>("facilityColumnList"); }
    QStringList items() {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i) out << list()->itemText(i);
        return out;
    }
    // The item is given as shown, with any match note: "Description · 53% match — check", not
    // "Description". Qt signals a change only when the index differs from the current one, so
    // naming the item already chosen would exercise nothing.
    void choose(const QString& item) {
        const int at = list()->findText(item);
        ASSERT_GE(at, 0) << "no item " << item.toStdString();
        list()->setCurrentIndex(at);
    }
    QString description() { return find<QLabel>("facilityDescription")->text(); }
    // Null is a valid answer here and means that the page shows no note, so callers check the
    // pointer before reading its text.
    QLabel* blank_note() {
        return content()->findChild<QLabel*>(QStringLiteral("facilityBlankRows"));
    }
    // Lists the boxes offered, whether ticked or not. An empty result means that step 3 has no
    // column left to carry.
    QStringList carry_texts() {
        QStringList out;
        for (auto* box : content()->findChildren<QCheckBox*>(QStringLiteral("carryBox")))
            out << box->text();
        return out;
    }
    // Relies on the asset name being the first label in each summary row. A row without labels
    // would break front(), which needs a list that is not empty.
    QStringList summary_assets() {
        QStringList out;
        for (auto* row : content()->findChildren<QFrame*>(QStringLiteral("summaryRow")))
            out << row->findChildren<QLabel*>().front()->text();
        return out;
    }
};

TEST_F(FacilityColumnList, ListsNoneAndEveryColumnInFileOrderWithTheProposalChosen) {
    enter("Plant,Functional Location,Description,Make\nN1,L1,Pump,ABB\n");
    // Only the proposed column has its score added to the item; the others appear under their bare
    // header. The entry for no column comes first, so file columns start at index 1.
    EXPECT_EQ(items(), (QStringList{NONE_ITEM, "Plant · 100% match", "Functional Location",
                                    "Description", "Make"}));
    EXPECT_EQ(list()->currentText(), "Plant · 100% match");
    EXPECT_EQ(description(),
              "We detected 'Plant' as a facility/plant column (100% confidence). Rename each "
              "value to match your licensed site names if needed.");
}

TEST_F(FacilityColumnList, AWeakGuessIsFlaggedAndAnotherColumnRebuildsTheTableAtOnce) {
    enter(WERK_REGISTER);
    const FacilityMatch proposed =
        detect_facility_col({"Werk", "Description", "Manufacturer", "Model", "Serial No"});
    // Fixes the score because the item text and the stored confidence checked below both contain
    // 53. If the matcher's scoring changes, this fails first and shows why.
    ASSERT_EQ(proposed, (FacilityMatch{"Description", 53}));
    // Below the mapping table's green band (75% and up): flagged for checking.
    EXPECT_EQ(items(), (QStringList{NONE_ITEM, "Werk", "Description · 53% match — check",
                                    "Manufacturer", "Model", "Serial No"}));
    EXPECT_EQ(list()->currentText(), "Description · 53% match — check");
    EXPECT_EQ(listed_values(), (QStringList{"Pump", "Valve", "Motor", "Fan", "Seal"}));
    EXPECT_EQ(blank_note(), nullptr) << "every description is filled in";

    // The panel is looked up on each call, since choosing a column replaces it. The result is -1
    // while there is no panel, so the check for a top above 0 also proves that one was found.
    const auto table_top = [&] {
        auto* panel = content()->findChild<QFrame*>(QStringLiteral("facilityPanel"));
        return panel ? panel->mapTo(content(), QPoint()).y() : -1;
    };
    const int top = table_top();
    ASSERT_GT(top, 0);
    choose("Werk");
    EXPECT_EQ(listed_values(), (QStringList{"P1", "P2", "P3"}));
    EXPECT_EQ(entry_texts(), (QStringList{"P1", "P2", "P3"}));
    // Waits because a new widget gets its final position only when the layout has run, which may
    // be after choose() returns.
    EXPECT_TRUE(testing::wait_until([&] { return table_top() == top; }))
        << "the new table stands where the old one stood, under the list";
    EXPECT_EQ(count_text(), "  3 unique facility value(s) found.");
    ASSERT_NE(blank_note(), nullptr);
    EXPECT_EQ(blank_note()->text(), "1 row has no facility value; its asset name stays empty");
    EXPECT_EQ(description(),
              "'Werk' was chosen as the facility/plant column. Rename each value to match your "
              "licensed site names if needed.");
    EXPECT_EQ(app.state().choices.fac_col, std::optional<std::string>("Werk"));
    EXPECT_EQ(app.state().choices.fac_confidence, 100) << "a column chosen by hand";

    type_into(name_entries()[0], "North");
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    EXPECT_EQ(app.state().choices.fac_map,
              (FacilityMap{{"P1", "North"}, {"P2", "P2"}, {"P3", "P3"}}));
    EXPECT_TRUE(page_texts().contains("Facility column: 'Werk'"));
    // Description is Item Description's column again and nothing else is
    // left over: no carry list, and Werk never in one.
    EXPECT_TRUE(carry_texts().isEmpty());
    // Set before Next so that a yes/no question asked on leaving step 3 finds its answer and the
    // window goes on to step 4.
    dialogs.yes_no_answers = {true};
    click_next();
    ASSERT_EQ(app.current_page(), 4);
    // Five rows give four groups in order of first appearance. The last P1 row joins the first
    // group, shown under its new name "North", and the row without a plant keeps its place between
    // P2 and P3.
    EXPECT_EQ(summary_assets(), (QStringList{"North", "P2", "(no facility)", "P3"}));

    // Back on step 2 the choice stands; step 1 and forward again proposes afresh.
    click_back();
    click_back();
    ASSERT_EQ(app.current_page(), 2);
    EXPECT_EQ(list()->currentText(), "Werk");
    EXPECT_EQ(listed_values(), (QStringList{"P1", "P2", "P3"}));
    click_back();
    ASSERT_EQ(app.current_page(), 1);
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    EXPECT_EQ(list()->currentText(), "Description · 53% match — check");
    EXPECT_EQ(app.state().choices.fac_col, std::optional<std::string>("Description"));
    EXPECT_EQ(app.state().choices.fac_confidence, 53);
    EXPECT_EQ(listed_values(), (QStringList{"Pump", "Valve", "Motor", "Fan", "Seal"}));
}

TEST_F(FacilityColumnList, NoneShowsTheSingleNameFormAndTheColumnCanBeCarried) {
    enter(WERK_REGISTER);
    choose(NONE_ITEM);
    EXPECT_TRUE(listed_values().isEmpty());
    // The absent label shows that the table was taken away with its count, not merely left empty.
    EXPECT_EQ(content()->findChild<QLabel*>(QStringLiteral("facilityCountLabel")), nullptr);
    EXPECT_EQ(description(),
              "No facility/plant column chosen. Enter the facility name that applies to all rows "
              "in this export.");
    EXPECT_EQ(app.state().choices.fac_col, std::nullopt);
    EXPECT_EQ(app.state().choices.fac_confidence, 0);

    QLineEdit* entry = find<QLineEdit>("singleFacilityEntry");
    type_into(entry, " ");
    click_next();
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox>{{"warning", "Missing Facility",
                                                     "Please enter a facility / asset name."}}));
    ASSERT_EQ(app.current_page(), 2);
    type_into(entry, "Site A");
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    EXPECT_TRUE(page_texts().contains("Manual: 'Site A'"));
    // Description, Manufacturer, Model and Serial No each serve a field, so once Werk is no longer
    // a facility candidate it is the one column left to offer.
    EXPECT_EQ(carry_texts(), (QStringList{"Werk"})) << "no field's column, no facility column";

    click_back();
    ASSERT_EQ(app.current_page(), 2);
    EXPECT_EQ(list()->currentText(), NONE_ITEM);
    EXPECT_EQ(find<QLineEdit>("singleFacilityEntry")->text(), "Site A");
    // Picking the proposed column by hand brings back its score of 53. A column that was not
    // proposed gets 100, as Werk does in the test above.
    choose("Description · 53% match — check");
    EXPECT_EQ(listed_values(), (QStringList{"Pump", "Valve", "Motor", "Fan", "Seal"}));
    EXPECT_EQ(content()->findChild<QLineEdit*>(QStringLiteral("singleFacilityEntry")), nullptr);
    EXPECT_EQ(app.state().choices.fac_confidence, 53) << "the proposal keeps its confidence";
}

TEST_F(FacilityColumnList, ChoosingFromTheKeyboardKeepsTheFocusInTheList) {
    enter("Plant,Make\nN1,ABB\n");
    QApplication::setActiveWindow(&app);
    list()->setFocus(Qt::TabFocusReason);
    // Focus may arrive only after the window's activation has been processed, so the test waits
    // for it before sending keys.
    ASSERT_TRUE(testing::wait_until([&] { return list()->hasFocus(); }));
    // Up moves from "Plant" at index 1 to the none entry at index 0, which swaps the table for the
    // single-name form. That form takes the focus when step 2 is entered without a facility
    // column; here it must not, or a user's next arrow key would miss the list.
    QTest::keyClick(list(), Qt::Key_Up);
    EXPECT_EQ(list()->currentText(), NONE_ITEM);
    ASSERT_NE(content()->findChild<QLineEdit*>(QStringLiteral("singleFacilityEntry")), nullptr);
    EXPECT_TRUE(list()->hasFocus());
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(listed_values(), (QStringList{"N1"}));
    EXPECT_TRUE(list()->hasFocus());
}

// The facility column may also be the column of a field: the field keeps
// its mapping, and the rows take the column for both.
TEST_F(FacilityColumnList, AColumnMappedToAFieldKeepsThatMapping) {
    // Both rows share plant "N" but differ in location, so the summary tells which column was
    // used: Plant would give one group, Location gives two.
    enter("Plant,Location,Make,Model,Serial No\nN,Hall A,ABB,X,S1\nN,Hall B,ABB,Y,S2\n");
    const FieldMapping location = mapping_of(app.state().choices.col_map, "Physical Location");
    ASSERT_EQ(location, (FieldMapping{"Location", 100}));
    choose("Location");
    EXPECT_EQ(listed_values(), (QStringList{"Hall A", "Hall B"}));
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    EXPECT_EQ(mapping_list("Physical Location")->currentText(), "Location");
    EXPECT_TRUE(page_texts().contains("Facility column: 'Location'"));
    dialogs.yes_no_answers = {true};
    click_next();
    ASSERT_EQ(app.current_page(), 4);
    EXPECT_EQ(mapping_of(app.state().choices.col_map, "Physical Location"), location);
    EXPECT_EQ(summary_assets(), (QStringList{"Hall A", "Hall B"}));
    const OutputRows& rows = app.state()._conversion->rows;
    ASSERT_EQ(rows.size(), 2u);
    // Compares the two output columns row by row, since matching group names alone would not show
    // that Physical Location is still filled.
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows.value(r, "Asset"), rows.value(r, "Physical Location"));
}

// A box ticked at an earlier showing of step 3 stays in force when a later
// showing lists no column; the column since chosen as the facility column
// is still not carried.
TEST_F(FacilityColumnList, TheChosenColumnLeavesAnEarlierCarrySelection) {
    // Plant is proposed for Exact OEM Part Number, Notes for OEM: Notes is
    // offered for carrying once OEM is unmapped.
    enter("Plant,Make,Model,Serial No,Notes\nN1,ABB,X,S1,spare\n");
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    // Going on to step 4 and back is what makes step 3 offer Notes: the carry list is built when
    // the page is shown, from the mapping held in the state.
    set_lists_and_go_on({{"OEM", "(Not mapped)"}}, {});
    click_back();
    ASSERT_EQ(app.current_page(), 3);
    auto boxes = content()->findChildren<QCheckBox*>(QStringLiteral("carryBox"));
    ASSERT_EQ(boxes.size(), 1);
    ASSERT_EQ(boxes[0]->text(), "Notes");
    click(boxes[0]);
    ASSERT_TRUE(boxes[0]->isChecked());
    click_back();
    ASSERT_EQ(app.current_page(), 2);
    // Notes is now both ticked for carrying and the facility column. The facility role has to win,
    // so keep_optional ends up empty and "spare" turns up as the asset name.
    choose("Notes");
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    ASSERT_TRUE(carry_texts().isEmpty());
    dialogs.yes_no_answers = {true};
    click_next();
    ASSERT_EQ(app.current_page(), 4);
    EXPECT_TRUE(app.state().choices.keep_optional.empty());
    EXPECT_EQ(summary_assets(), (QStringList{"spare"}));
}

struct BlankRowsCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* name;
    int blank;
    const char* note;  // empty: none shown
};

// GoogleTest finds this through the namespace of its argument, so it must stay beside the struct;
// without it a failure prints the case as raw bytes.
void PrintTo(const BlankRowsCase& c, std::ostream* os) { *os << c.name; }

class BlankFacilityRows : public FacilityStep,
                          public ::testing::WithParamInterface<BlankRowsCase> {};

TEST_P(BlankFacilityRows, AreCountedUnderTheTable) {
    QByteArrayList values = {"North", "South"};
    // Alternates empty and one-space cells. Three blanks are "", " " and "", only two distinct
    // texts, so a note saying 3 proves that rows are counted and not values.
    for (int i = 0; i < GetParam().blank; ++i) values << (i % 2 ? " " : "");
    enter_with("Plant", values);
    // Blank rows leave the count of facility values alone: it stays 2 even with 1,234 of them.
    EXPECT_EQ(count_text(), "  2 unique facility value(s) found.");
    auto* note = content()->findChild<QLabel*>(QStringLiteral("facilityBlankRows"));
    if (!*GetParam().note) {
        EXPECT_EQ(note, nullptr);
        return;
    }
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), GetParam().note);
}

// The cases cover each form of the note: none at zero, the singular at one, the plural from there
// on, and the thousands separator.
INSTANTIATE_TEST_SUITE_P(
    Counts, BlankFacilityRows,
    ::testing::Values(
        BlankRowsCase{"none", 0, ""},
        BlankRowsCase{"one", 1, "1 row has no facility value; its asset name stays empty"},
        BlankRowsCase{"three", 3, "3 rows have no facility value; their asset name stays empty"},
        BlankRowsCase{"thousands", 1234,
                      "1,234 rows have no facility value; their asset name stays empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// "Next →" on step 1 replaces whatever an earlier pass left in the choices.
class LoadStep : public testing::PageHost {};

// Runs the page without the full window, so the state can be spoiled directly before validate().
// Every value set here is wrong for the table: no facility column, confidence 0, and Make mapped
// to Plant. A page that only filled gaps would leave the wrong Make mapping in place.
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
