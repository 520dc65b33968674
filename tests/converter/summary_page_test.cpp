// The summary and export step: facility table, warnings, output path, export outcomes.
#include "wizard_driver.hpp"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "converter/output_location.hpp"
#include "converter/palette.hpp"
#include "matching/vocabulary.hpp"

namespace kestrune {
namespace {

// Every mappable field on Tag but Serial Number on S/N, Stock Quantity not mapped.
std::vector<std::pair<QString, QString>> all_mapped() {
    // Pairs of field and list text, in the form set_lists_and_go_on() takes. Serial Number gets a
    // column of its own so that the duplicates in S/N show up.
    std::vector<std::pair<QString, QString>> lists;
    for (std::string_view f : MAPPABLE_FIELDS)
        lists.emplace_back(QString::fromUtf8(f.data(), static_cast<qsizetype>(f.size())),
                           f == "Serial Number" ? "S/N" : "Tag");
    lists.emplace_back("Stock Quantity", "(Not mapped)");
    return lists;
}

// Serial A occurs twice, both times in plant N, which makes exactly one duplicate. The tags are
// all different, so mapping Serial Number to Tag removes it. Notes and Cost are mapped to nothing
// and are left to be carried.
const QByteArray REGISTER =
    "Plant,Tag,S/N,Notes,Cost\n"
    "N,t1,A,n1,c1\n"
    "E,t2,B,n2,c2\n"
    "N,t3,A,n3,c3\n"
    "W,t4,C,n4,c4\n";

class SummaryPage : public testing::Wizard {
  protected:
    // Steps 1 to 3 clicked through: facilities N, E, W named North, East,
    // West, every field mapped, nothing carried.
    void SetUp() override {
        // The window must be on screen before the steps can be clicked through.
        Wizard::SetUp();
        drive_to_summary(REGISTER, {"North", "East", "West"}, all_mapped());
    }
    // Back to step 3, the lists and boxes changed, and on to step 4 again.
    void change_step_three(const std::vector<std::pair<QString, QString>>& lists,
                           const QStringList& ticks = {}) {
        click_back();
        ASSERT_EQ(app.current_page(), 3);
        // An empty `lists` leaves the mappings as they are, but `ticks` is the complete set: a
        // carry box not named in it is unticked.
        set_lists_and_go_on(lists, ticks);
    }
    void type_path(const QString& path) { type_into(find<QLineEdit>("outputPathEntry"), path); }
    // The total row has an object name of its own and is not among these.
    std::vector<QFrame*> facility_rows() {
        auto rows = content()->findChildren<QFrame*>("summaryRow");
        return {rows.begin(), rows.end()};
    }
    // Labels come in child order, which the tests read as the column order: name, rows, mapped,
    // unmapped fields, duplicates, state.
    static QStringList texts_of(QWidget* row) {
        QStringList out;
        for (auto* l : row->findChildren<QLabel*>()) out << l->text();
        return out;
    }
    QString in_dir(const char* name) const { return QDir(dir.path()).filePath(name); }
};

TEST_F(SummaryPage, TableAlternatesRowsAndTotalsWithDuplicateWarningOnly) {
    std::vector<QFrame*> rows = facility_rows();
    ASSERT_EQ(rows.size(), 3u);
    // Of North's two rows with serial A only the repeat counts, hence 1. Stock Quantity is not
    // mapped either, yet the row shows 10 / 10 and None, so it isn't one of the ten counted
    // fields.
    EXPECT_EQ(texts_of(rows[0]), (QStringList{"North", "2", "10 / 10", "None", "1", "Review"}));
    EXPECT_EQ(texts_of(rows[1]), (QStringList{"East", "1", "10 / 10", "None", "0", "Ready"}));
    EXPECT_EQ(testing::face(rows[0]), palette::WHITE);
    EXPECT_EQ(testing::face(rows[1]), palette::LIGHT_BG);
    EXPECT_EQ(testing::face(rows[2]), palette::WHITE);
    EXPECT_EQ(testing::ink(rows[0]->findChildren<QLabel*>()[5]), palette::AMBER_FG);
    EXPECT_EQ(testing::ink(rows[1]->findChildren<QLabel*>()[5]), palette::GREEN_FG);
    auto* total = content()->findChild<QFrame*>("summaryTotalRow");
    // The sums are 2 + 1 + 1 rows and 1 + 0 + 0 duplicates; the columns that can't be added up
    // stay blank.
    EXPECT_EQ(texts_of(total), (QStringList{"TOTAL", "4", "", "", "1", ""}));
    EXPECT_EQ(testing::face(total), palette::LIGHT_BG);
    EXPECT_EQ(content()->findChild<QLabel*>("unmappedWarning"), nullptr);
    auto* dup = content()->findChild<QLabel*>("duplicateWarning");
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->text(), "⚠  1 duplicate serial number(s) detected. Review before uploading.");
}

TEST_F(SummaryPage, UnmappedFieldWarnsAndEveryFacilityNeedsReview) {
    // With the duplicates gone, the unmapped field is the only reason left for "Review", and it
    // applies to each facility, not just North.
    change_step_three(
        {{"Product Family", "(Not mapped)"}, {"Serial Number", "Tag"}});  // no duplicates now
    for (QFrame* row : facility_rows()) {
        EXPECT_EQ(texts_of(row)[2], "9 / 10");
        EXPECT_EQ(texts_of(row)[3], "Product Family");
        EXPECT_EQ(texts_of(row)[5], "Review");
    }
    auto* warning = content()->findChild<QLabel*>("unmappedWarning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(),
              "⚠  Unmapped fields: Product Family  — these columns will be blank in the output.");
    EXPECT_EQ(content()->findChild<QLabel*>("duplicateWarning"), nullptr);
}

TEST_F(SummaryPage, TickedCarryColumnsAreKeptInTheirOrder) {
    change_step_three({}, {"Cost"});
    EXPECT_EQ(app.state().choices.keep_optional, (std::vector<std::string>{"Cost"}));
    // Each carried column adds one to the output: 11 with Cost, 12 once Notes joins it.
    EXPECT_EQ(app.state()._conversion->rows.columns().size(), 11u);
    // Source order, whatever the order of the ticks.
    change_step_three({}, {"Cost", "Notes"});
    // The ticks were given as Cost, Notes, but the register has Notes before Cost, and that order
    // wins.
    EXPECT_EQ(app.state().choices.keep_optional, (std::vector<std::string>{"Notes", "Cost"}));
    EXPECT_EQ(app.state()._conversion->rows.columns().size(), 12u);
}

TEST_F(SummaryPage, DefaultPathOnlyWhileEmptyAndChosenPathSurvivesBackAndNext) {
    EXPECT_EQ(
        app.state().out_path_var.value(),
        QDir::toNativeSeparators(QDir(default_save_folder()).filePath("inventory_master.xlsx")));
    EXPECT_EQ(content()->findChild<QLineEdit*>("outputPathEntry")->text(),
              app.state().out_path_var.value());

    // The first answer cancels the dialog and the second picks a file, so one test covers both.
    // The picked path must replace the default, and the cancelled dialog must leave it alone.
    dialogs.save_answers = {std::nullopt, in_dir("picked.xlsx")};
    click(find<QPushButton>("changeButton"));
    EXPECT_EQ(
        app.state().out_path_var.value(),
        QDir::toNativeSeparators(QDir(default_save_folder()).filePath("inventory_master.xlsx")));
    click(find<QPushButton>("changeButton"));
    ASSERT_EQ(dialogs.save_requests.size(), 2u);
    // The second request is read because it comes after a cancelled one, which must not count as a
    // save and move the starting folder.
    const SaveFileRequest& req = dialogs.save_requests[1];
    EXPECT_EQ(req.title, "Save inventory_master as…");
    EXPECT_EQ(req.default_suffix, "xlsx");
    EXPECT_EQ(req.filter, "Excel Workbook (*.xlsx)");
    // In the home folder while nothing has been saved yet.
    EXPECT_EQ(req.initial_path, QDir(QDir::homePath()).filePath("inventory_master.xlsx"));
    EXPECT_EQ(content()->findChild<QLineEdit*>("outputPathEntry")->text(), in_dir("picked.xlsx"));

    // Leaving and returning builds the page anew. The default may fill the path only when it is
    // empty, so the picked one has to come through.
    click_back();
    ASSERT_EQ(app.current_page(), 3);
    click_next();
    ASSERT_EQ(app.current_page(), 4);
    EXPECT_EQ(app.state().out_path_var.value(), in_dir("picked.xlsx"));
}

TEST_F(SummaryPage, BlankPathWarnsAndChangesNothing) {
    type_path("  \t ");
    click_next();
    // The whole list is compared, so a second box, such as an export error after the warning,
    // would fail here too.
    EXPECT_EQ(dialogs.shown, (std::vector<testing::ShownBox>{
                                 {"warning", "No Path", "Please specify a save location."}}));
    EXPECT_EQ(next_button()->text(), "Export →");
    EXPECT_TRUE(next_button()->isEnabled());
}

TEST_F(SummaryPage, UnwritablePathFailsAndRestoresExportButton) {
    // The parent folder doesn't exist, so the file can't be created. The export must report that
    // and not make the folder itself, which is checked below.
    const QString path = in_dir("missing-folder/out.xlsx");
    type_path(path);
    click_next();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "error");
    EXPECT_EQ(dialogs.shown[0].title, "Export Failed");
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("Could not save file:\n"));
    // Only the fixed first line is compared. The reason after it depends on the system, so it is
    // enough that there is one.
    EXPECT_GT(dialogs.shown[0].text.size(), QString("Could not save file:\n").size());
    EXPECT_EQ(next_button()->text(), "Export →");
    EXPECT_TRUE(next_button()->isEnabled());
    EXPECT_EQ(next_button()->palette().color(QPalette::Button).name(), palette::BRAND_ACCENT);
    EXPECT_FALSE(QFileInfo::exists(in_dir("missing-folder")));
    // Null means no override cursor is left: the failure path must also take back any busy cursor,
    // or the window would look busy for good.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(SummaryPage, SuccessReportsWithSeparatorsAndSecondClickExportsAgain) {
    // Back to step 1 and through again with a register of 1,234 rows.
    QByteArray many = "Plant,Tag,S/N\n";
    // More than 999 rows, so that the thousands separator shows in the messages.
    for (int i = 0; i < 1234; ++i) many += "N,t,x\n";
    for (int step = 4; step > 1; --step) click_back();
    ASSERT_EQ(app.current_page(), 1);
    drive_to_summary(many, {"North"}, all_mapped());
    const QString path = in_dir("out.xlsx");
    // The blanks around the path must be trimmed, since the file is looked for under the bare
    // path.
    type_path("  " + path + " ");
    // One answer per export: yes to opening the folder after the first, no after the second.
    dialogs.yes_no_answers = {true, false};
    click_next();

    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(next_button()->text(), "Done  ✓");
    EXPECT_TRUE(next_button()->isEnabled());
    EXPECT_EQ(next_button()->palette().color(QPalette::Button).name(), palette::GREEN_FG);
    EXPECT_EQ(status(), "Exported 1,234 rows → out.xlsx");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Export Complete");
    EXPECT_EQ(dialogs.shown[0].text,
              "out.xlsx saved successfully.\n\nRows:    1,234\n"
              "Output:  " +
                  path + "\n\nOpen the output folder?");
    EXPECT_EQ(dialogs.opened_folders, (std::vector<QString>{dir.path()}));
    // The on-screen table keeps plain counts.
    EXPECT_TRUE(page_texts().contains("1234"));

    // Removed first, so that finding the file again proves the second click wrote it.
    QFile::remove(path);
    click_next();  // "Done  ✓" exports again
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(dialogs.shown.size(), 2u);
    // Still one: the second completion box was answered with no.
    EXPECT_EQ(dialogs.opened_folders.size(), 1u);
}

TEST_F(SummaryPage, FolderThatCannotBeOpenedIsNotAnExportFailure) {
    const QString path = in_dir("out.xlsx");
    type_path(path);
    dialogs.yes_no_answers = {true};
    // The dialogs now report that the folder could not be opened, after the file has already been
    // written.
    dialogs.open_folder_ok = false;
    click_next();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(next_button()->text(), "Done  ✓");
    // The status line names the full path, so the user can still find the file by hand.
    EXPECT_TRUE(status().contains(path));
    EXPECT_TRUE(status().contains("could not be opened"));
    // Just the completion box; the folder problem must not bring up an error box on top.
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

}  // namespace
}  // namespace kestrune
