// The wizard as a desktop application: long work off the window's thread
// with progress and Cancel, closing during an export, where the workbook
// goes, the replace question, drop and command-line loading, a long carry
// list at the minimum size, the keyboard, and what is remembered.
#include "wizard_driver.hpp"

#include <QAccessible>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

#include "converter/command_line.hpp"
#include "converter/output_location.hpp"

namespace kestrune {
namespace {

using testing::wait_until;

// A register big enough that reading, building and writing it take many
// refreshes of the footer: one plant, so step 2 has one name to give.
QByteArray big_register(int rows) {
    QByteArray csv = "Plant,Functional Location,Manufacturer,Model,Serial Number,Comment\n";
    // Saves repeated reallocation while the rows are appended; it is a starting capacity and sets
    // no limit on the size.
    csv.reserve(rows * 48);
    for (int r = 0; r < rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Locations, models and serial numbers differ from row to row, for example L-7, M-7 and
        // SN7, while the plant stays P1.
        csv += "P1,L-" + n + ",Acme Automation,M-" + n + ",SN" + n + ",some comment text\n";
    }
    return csv;
}
// The export test expects this count in the final message as "600,000", so the two have to change
// together.
constexpr int BIG_ROWS = 600000;

// Two rows from two plants, hence the two names North and East in the tests that use it. It has no
// column for Make, so leaving step 3 brings up the question about critical fields.
const QByteArray SMALL = "Plant,Tag,S/N\nN,t1,A\nE,t2,B\n";

// Tests of running work follow one order: hold_next_work(), press a button, wait_for_progress(),
// look at the window or cancel, then finish_work(). Setting the hook after the press could miss
// the first report, and the work might be over before the checks run.
class Desktop : public testing::Wizard {
  protected:
    // The next long work is held at its first report of rows done, until it
    // is cancelled or the gate opened; see wait_for_progress.
    void hold_next_work() { app.work().set_report_hook(gate.hook()); }

    // Waits until the work is held at its first report of rows done and the
    // footer has shown that count: the work is then certainly under way.
    bool wait_for_progress() {
        // The spy records signals from this point on. The gate keeps the work from running to its
        // end meanwhile, so a slow test machine cannot miss the state to be checked.
        QSignalSpy progressed(&app.work(), &WorkRunner::progressed);
        // An opening report of 0 rows is not enough, since the last count must be above 0. The
        // list is tested for being empty first, because last() on an empty list is invalid.
        return wait_until([&] {
            return gate.reached() && !progressed.isEmpty() &&
                   progressed.last().at(0).toULongLong() > 0;
        });
    }

    // Steps 1 to 3 with the big register, then step 4.
    void big_summary() {
        // One name is enough, because P1 is the only plant code in the big register.
        drive_to_summary(big_register(BIG_ROWS), {"North"}, {});
        ASSERT_EQ(app.state()._conversion->rows.size(), static_cast<std::size_t>(BIG_ROWS));
    }

    // The files in the test's folder.
    QStringList files() {
        // Hidden files are included so that a temporary file with a leading dot would be noticed.
        // QDir sorts by name by default, so the result can be compared with a fixed list.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString output_entry() { return find<QLineEdit>("outputPathEntry")->text(); }

    testing::WorkGate gate;
};

TEST_F(Desktop, LoadShowsProgressKeepsTheWindowLiveAndCancelKeepsTheEarlierTable) {
    browse_to(write_file("first.csv", SMALL));
    ASSERT_TRUE(app.state().src_df.has_value());
    // Kept to show later that cancelling brings back the earlier message, not merely some idle
    // text.
    const QString status_before = status();

    dialogs.open_answers.push_back(write_file("big.csv", big_register(BIG_ROWS)));
    // Set after the small file has been loaded, so that the gate holds the big one.
    hold_next_work();
    press(find<QPushButton>("browseButton"));
    ASSERT_TRUE(wait_for_progress()) << "no rows counted while the file was read";
    // While it reads: the footer shows the work, the page and the buttons
    // are held, and the window still lays itself out.
    EXPECT_TRUE(find<QProgressBar>("workProgress")->isVisible());
    EXPECT_TRUE(cancel_button()->isVisible());
    EXPECT_FALSE(content()->isEnabled());
    EXPECT_FALSE(next_button()->isEnabled());
    EXPECT_TRUE(status().startsWith("Reading… ")) << status().toStdString();
    // The content can follow to a width of 1000 only if events are handled while the reader is
    // held, which would fail if reading blocked the window's thread.
    app.resize(1000, 760);
    EXPECT_TRUE(wait_until([&] { return content()->width() == 1000; }));

    press(cancel_button());
    // The cancel is a request to the work, so its end has to be awaited before the state is
    // compared.
    finish_work();
    // Two rows are those of the small file: a cancelled load must not replace the table, not even
    // with the part already read.
    EXPECT_EQ(app.state().src_df->row_count(), 2u);
    EXPECT_EQ(path_entry(), dir.filePath("first.csv"));
    EXPECT_EQ(status(), status_before);
    // Cancelling is the user's own choice and is not reported as a load error.
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(find<QProgressBar>("workProgress")->isVisible());
    EXPECT_FALSE(cancel_button()->isVisible());
    EXPECT_TRUE(content()->isEnabled());
    EXPECT_TRUE(next_button()->isEnabled());
}

TEST_F(Desktop, ExportShowsProgressAndCancelLeavesTheOldFileAndNoTemporaryFile) {
    big_summary();
    const QString target = write_file("master.xlsx", "the old workbook");
    type_into(find<QLineEdit>("outputPathEntry"), target);
    // The path is typed and the file exists, so the export asks before it starts. The answer has
    // to be queued before the press.
    dialogs.yes_no_answers = {true};  // replace it
    hold_next_work();
    press(next_button());
    ASSERT_TRUE(wait_for_progress()) << "no rows counted while the workbook was written";
    EXPECT_EQ(next_button()->text(), "Exporting…");
    EXPECT_FALSE(next_button()->isEnabled());
    EXPECT_FALSE(back_button()->isEnabled());
    EXPECT_TRUE(status().startsWith("Writing… ")) << status().toStdString();

    press(cancel_button());
    // The target is read after the work has ended, when a late write or the removal of a temporary
    // file would already have happened.
    finish_work();
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the old workbook");
    // The folder holds the target and the source register. A leftover temporary file would make a
    // third name and fail the comparison.
    EXPECT_EQ(files(), (QStringList{"master.xlsx", "register.csv"}));
    EXPECT_EQ(next_button()->text(), "Export →");
    EXPECT_TRUE(next_button()->isEnabled());
    EXPECT_TRUE(back_button()->isEnabled());
    EXPECT_EQ(status(), "Export cancelled; no file was changed.");
    ASSERT_EQ(dialogs.shown.size(), 1u);  // the replace question only
    EXPECT_EQ(dialogs.shown[0].title, "Replace File?");

    // Not cancelled, the same export goes through (it was chosen, so no question).
    dialogs.yes_no_answers = {true, false};
    click_next();
    EXPECT_EQ(next_button()->text(), "Done  ✓");
    // The old content was 16 bytes of text, so a size above 1000 shows that the file was replaced
    // this time.
    EXPECT_GT(QFileInfo(target).size(), 1000);
    EXPECT_EQ(dialogs.shown.back().title, "Export Complete");
    EXPECT_TRUE(
        dialogs.shown.back().text.startsWith("master.xlsx saved successfully.\n\n"
                                             "Rows:    600,000\n"));
}

TEST_F(Desktop, ClosingDuringAnExportCancelsItAndKeepsTheOldFile) {
    big_summary();
    const QString target = write_file("master.xlsx", "the old workbook");
    // Choosing the path in the save dialog avoids the replace question, so the list of shown boxes
    // can be expected to be empty at the end.
    dialogs.save_answers = {target};
    click(find<QPushButton>("changeButton"));
    hold_next_work();
    press(next_button());
    ASSERT_TRUE(wait_for_progress());

    // No events are run between this call and the next check: close() must be accepted and must
    // itself have brought the work to an end before it returns.
    EXPECT_TRUE(app.close());
    EXPECT_FALSE(app.work().busy());
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the old workbook");
    EXPECT_EQ(files(), (QStringList{"master.xlsx", "register.csv"}));
    EXPECT_TRUE(dialogs.shown.empty());  // neither "Export Complete" nor "Export Failed"
}

TEST_F(Desktop, StepThreeToFourBuildsTheRowsOffTheWindowsThreadAndCanBeCancelled) {
    // The steps are driven one by one instead of through big_summary(), because the test has to
    // stop on step 3 and press Next itself.
    browse_to(write_file("big.csv", big_register(BIG_ROWS)));
    click_next();
    type_into(find<QLineEdit>("facilityNameEntry"), "North");
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    dialogs.yes_no_answers = {true};
    hold_next_work();
    press(next_button());
    ASSERT_TRUE(wait_for_progress());
    EXPECT_TRUE(status().startsWith("Building rows… ")) << status().toStdString();
    press(cancel_button());
    finish_work();
    // The step changes after the rows are built, so a cancelled build leaves step 3 usable and
    // puts its own status text back.
    EXPECT_EQ(app.current_page(), 3);
    EXPECT_TRUE(content()->isEnabled());
    EXPECT_EQ(status(), "Review column mapping. Adjust any mismatches.");
}

// Where the workbook goes by default, on a home folder of the test's own.
struct FolderCase {
    const char* name;
    QStringList folders;    // made under the home folder
    const char* user_dirs;  // ~/.config/user-dirs.dirs, or nullptr
    const char* expected;   // under the home folder; "" is the home folder itself
};

// Needs no wizard window, so it uses GoogleTest's parameter class directly instead of the Desktop
// fixture.
class DefaultFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DefaultFolder, DesktopElseDocumentsElseHome) {
    const FolderCase& c = GetParam();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray old_home = qgetenv("HOME"), old_config = qgetenv("XDG_CONFIG_HOME");
    // Both variables are moved to the temporary home. With XDG_CONFIG_HOME left alone, the folder
    // names set up on the test machine could decide the result.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    for (const QString& folder : c.folders) ASSERT_TRUE(QDir(home.path()).mkpath(folder));
    if (c.user_dirs) {
        ASSERT_TRUE(QDir(home.path()).mkpath(".config"));
        QFile dirs(home.filePath(".config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(c.user_dirs);
    }
    // Qt's test mode ignores the desktop's folder names; this test is about them.
    const bool test_mode = QStandardPaths::isTestModeEnabled();
    // Switched off for the one call and put back straight after it, before the result is checked,
    // so that a failed check cannot carry the setting into later tests.
    QStandardPaths::setTestModeEnabled(false);
    const QString folder = default_save_folder();
    QStandardPaths::setTestModeEnabled(test_mode);
    qputenv("HOME", old_home);
    qputenv("XDG_CONFIG_HOME", old_config);
    EXPECT_EQ(folder, QDir::cleanPath(home.filePath(QString::fromUtf8(c.expected))));
}

// The last case makes both Schreibtisch and Desktop, so looking for a folder simply called
// "Desktop" would give the wrong answer. The $HOME in its file stands for the temporary home set
// by the test.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultFolder,
    ::testing::Values(FolderCase{"DesktopThere", {"Desktop", "Documents"}, nullptr, "Desktop"},
                      FolderCase{"NoDesktop", {"Documents"}, nullptr, "Documents"},
                      FolderCase{"NeitherThere", {}, nullptr, ""},
                      FolderCase{"DesktopElsewhere",
                                 {"Schreibtisch", "Desktop"},
                                 "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
                                 "Schreibtisch"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Desktop, ReplacingAFileAsksUnlessChosenInTheSaveDialog) {
    drive_to_summary(SMALL, {"North", "East"}, {});
    const QString target = write_file("master.xlsx", "old");

    // Typed, answered No: nothing is written, the entry gets the focus back.
    type_into(find<QLineEdit>("outputPathEntry"), target);
    dialogs.yes_no_answers = {false};
    click_next();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0],
              (testing::ShownBox{"question", "Replace File?",
                                 "\"master.xlsx\" already exists in " +
                                     QDir::toNativeSeparators(dir.path()) + ".\n\nReplace it?"}));
    // The three bytes of "old" are still there, so the answer No was taken before anything was
    // written to the target.
    EXPECT_EQ(QFileInfo(target).size(), 3);
    EXPECT_EQ(next_button()->text(), "Export →");
    // The focus returns to the path, which is what the user has to change after declining.
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>("outputPathEntry"));

    // Chosen in the save dialog, which asked already: written without a question.
    dialogs.shown.clear();
    dialogs.save_answers = {target};
    click(find<QPushButton>("changeButton"));
    // This No goes to the offer to open the output folder, which is part of the "Export Complete"
    // box; the replace question is not expected.
    dialogs.yes_no_answers = {false};
    click_next();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Export Complete");
    EXPECT_GT(QFileInfo(target).size(), 3);
}

// The "Replace it?" answer, and the save dialog's, belong to one export of
// one register: after another load the same path is asked about again.
struct ReloadCase {
    // Both ways of getting a new table must drop the permission to overwrite: another source file,
    // and the same file read again with other settings.
    const char* name;
    bool another_file;  // else the same file with another header row
};
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

// Joins the wizard fixture with the parameter, so the test has the window, the gate and the
// scripted dialogs as well as its case.
class ReplaceAfterReload : public Desktop, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReplaceAfterReload, AsksAgainAndNoKeepsTheFileByteForByte) {
    // Both row 1 and row 2 can be the header of this register.
    const QByteArray a = "Plant,Tag,S/N\nPlant,Tag,S/N\nN,t1,A\nE,t2,B\n";
    const QString target = dir.filePath("out.xlsx");
    dialogs.save_answers = {target};
    drive_to_summary(a, {"Plant", "North", "East"}, {});
    click(find<QPushButton>("changeButton"));  // chosen in the save dialog
    dialogs.yes_no_answers = {false};
    click_next();
    ASSERT_EQ(next_button()->text(), "Done  ✓");
    // The one box is "Export Complete", since the save dialog has already settled the question of
    // replacing.
    ASSERT_EQ(dialogs.shown.size(), 1u) << "the first export asks nothing";
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The whole content is kept, because a size alone would not show that a later export had
    // written a workbook of equal length.
    const QByteArray master_of_a = written.readAll();
    written.close();
    ASSERT_GT(master_of_a.size(), 1000);

    while (app.current_page() > 1) click_back();
    if (GetParam().another_file) {
        browse_to(write_file("other.csv", "Plant,Tag,S/N\nW,t9,Z\n"));
    } else {
        // Moving the header to row 2 drops the repeated line from the data and starts a new
        // reading of the same file.
        find<QSpinBox>("headerRowChoice")->setValue(2);
        // The reading starts once the spin box's signal has returned.
        ASSERT_TRUE(testing::wait_until(
            [&] { return app.state().choices.read.header_row == 2u && !app.work().busy(); }));
    }
    ASSERT_TRUE(app.state().src_df.has_value());
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    dialogs.yes_no_answers = {true};  // Make is not mapped
    click_next();
    ASSERT_EQ(app.current_page(), 4);
    EXPECT_EQ(output_entry(), target) << "the path survives the new load";

    // Clears the question answered on step 3, so that the comparison below sees the boxes of this
    // export alone.
    dialogs.shown.clear();
    dialogs.yes_no_answers = {false};
    click_next();
    EXPECT_EQ(dialogs.shown, (std::vector<testing::ShownBox>{
                                 {"question", "Replace File?",
                                  "\"out.xlsx\" already exists in " +
                                      QDir::toNativeSeparators(dir.path()) + ".\n\nReplace it?"}}));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compared byte for byte with the first export: answering No must leave the earlier workbook
    // as it was.
    EXPECT_EQ(written.readAll(), master_of_a);
    EXPECT_EQ(next_button()->text(), "Export →");
}

INSTANTIATE_TEST_SUITE_P(Loads, ReplaceAfterReload,
                         ::testing::Values(ReloadCase{"AnotherFile", true},
                                           ReloadCase{"AnotherHeaderRow", false}));

TEST_F(Desktop, ARelativePathIsTakenBesideTheSourceFile) {
    drive_to_summary(SMALL, {"North", "East"}, {});
    // The folder "sub" is not made by the test. The path has to be simplified to "out put.xlsx"
    // and placed beside the register, and the space in the name must survive.
    type_into(find<QLineEdit>("outputPathEntry"), "sub/../out put.xlsx");
    dialogs.yes_no_answers = {false};
    click_next();
    const QString written = dir.filePath("out put.xlsx");
    EXPECT_TRUE(QFileInfo::exists(written));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The message shows the full, simplified path and not the text that was typed.
    EXPECT_EQ(dialogs.shown[0].text, "out put.xlsx saved successfully.\n\nRows:    2\nOutput:  " +
                                         written + "\n\nOpen the output folder?");
    EXPECT_EQ(status(), "Exported 2 rows → out put.xlsx");
}

// The caller keeps ownership: the drag and drop events hold a plain pointer to the data, so it
// must outlive the sendEvent() calls.
std::unique_ptr<QMimeData> files_dragged(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

TEST_F(Desktop, AFileDroppedOnTheWindowIsLoadedFromAnyStep) {
    browse_to(write_file("first.csv", SMALL));
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    // Four columns and seven rows, unlike the two rows of the first file, so the counts below tell
    // the two tables apart.
    const QString second = write_file("second.csv", testing::letter_grid_csv(4, 7));

    const QPoint at = app.rect().center();
    // The same readable file is listed twice, so the refusal can come only from the number of
    // files and not from their kind.
    auto two = files_dragged({second, second});
    QDragEnterEvent refused(at, Qt::CopyAction, two.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&app, &refused);
    EXPECT_FALSE(refused.isAccepted()) << "two files at once";

    auto one = files_dragged({second});
    QDragEnterEvent enter(at, Qt::CopyAction, one.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&app, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The events are sent straight to the window, in the order in which a real drag delivers them:
    // enter first, then drop.
    QDropEvent drop(at, Qt::CopyAction, one.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&app, &drop);
    finish_work();
    // The drop was made on step 2, so the load also has to bring the wizard back to step 1.
    EXPECT_EQ(app.current_page(), 1);
    EXPECT_EQ(path_entry(), second);
    EXPECT_EQ(app.state().src_df->row_count(), 7u);
    EXPECT_EQ(status(), "Loaded: 7 rows × 4 columns.");
}

TEST_F(Desktop, AFileNamedOnTheCommandLineIsLoaded) {
    const QString path = write_file("register.csv", testing::letter_grid_csv(3, 5));
    // The first entry is the program's name, as in QCoreApplication::arguments(); the file is the
    // second.
    apply_command_line(app, {QStringLiteral("kestrune-converter"), path});
    finish_work();
    EXPECT_EQ(path_entry(), path);
    EXPECT_EQ(app.state().src_df->row_count(), 5u);

    // One that cannot be read says so, as "Browse…" would.
    apply_command_line(app, {QStringLiteral("kestrune-converter"), dir.filePath("missing.csv")});
    finish_work();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Load Error");
    // The failed load leaves the earlier path in the entry, as a cancelled one does.
    EXPECT_EQ(path_entry(), path);
}

TEST_F(Desktop, AHundredColumnsOnStepThreeAtTheMinimumSizeKeepEveryBoxReachable) {
    QByteArray csv = "Plant";
    // Plant and 99 extra fields make the hundred columns; the loop below adds one value for each
    // of the extra ones.
    for (int c = 1; c < 100; ++c) csv += ",Extra field " + QByteArray::number(c);
    csv += "\nN";
    for (int c = 1; c < 100; ++c) csv += ",v";
    csv += '\n';
    browse_to(write_file("wide.csv", csv));
    click_next();
    type_into(find<QLineEdit>("facilityNameEntry"), "North");
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    app.resize(app.minimumSize());
    // The resize may take effect later, so the size is awaited before heights are measured. The
    // numbers are the window's minimum size.
    ASSERT_TRUE(wait_until([&] { return app.size() == QSize(720, 620); })) << app.size().width();

    // The mapping table keeps room for several rows.
    auto* mapping = find<QFrame>("mappingPanel");
    const int row_height = content()->findChild<QFrame*>("mappingRow")->height();
    // Measured in rows and not in pixels, so that the check holds with other fonts. A hundred
    // carry boxes must not squeeze the mapping table below four rows.
    EXPECT_GE(mapping->height(), 4 * row_height);

    auto* panel = find<QScrollArea>("carryPanel");
    const QList<QCheckBox*> boxes = content()->findChildren<QCheckBox*>("carryBox");
    ASSERT_EQ(static_cast<std::size_t>(boxes.size()), app.state().carry_vars.size());
    // A lower bound instead of an exact count, because columns taken by the facility or by master
    // fields are left out of the list.
    ASSERT_GE(boxes.size(), 90);
    // Three things are checked for a box: it has its natural height, it does not overlap the next
    // one, and it can be scrolled fully into view.
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        QCheckBox* box = boxes[i];
        EXPECT_GE(box->height(), box->sizeHint().height()) << "collapsed box " << i;
        if (i + 1 < boxes.size()) {
            EXPECT_FALSE(box->geometry().intersects(boxes[i + 1]->geometry())) << i;
        }
        panel->ensureWidgetVisible(box);
        const auto in_view = [&] {
            // The box is mapped into the viewport's coordinates and has to lie inside it as a
            // whole; a box cut off at the edge does not pass.
            return panel->viewport()->rect().contains(
                QRect(box->mapTo(panel->viewport(), QPoint(0, 0)), box->size()));
        };
        EXPECT_TRUE(wait_until(in_view)) << "box " << i << " out of view";
    }
    // The last one ticks like any other.
    click(boxes.last());
    // The click must reach the flag in the state, since that is what the later steps read, and the
    // last box has to belong to the last entry.
    EXPECT_TRUE(app.state().carry_vars.back().second->value());
}

TEST_F(Desktop, ReturnRunsNextAndAWarningGivesTheFocusBackToItsControl) {
    // There is no plant column, so step 2 asks for a single facility name to be typed.
    browse_to(write_file("register.csv", "Tag,S/N\nt,1\n"));
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    QLineEdit* name = find<QLineEdit>("singleFacilityEntry");
    name->setFocus();
    // Return is pressed while the entry is still empty, so Next runs and meets the missing name.
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Missing Facility");
    EXPECT_EQ(QApplication::focusWidget(), name);

    QTest::keyClicks(name, "North");
    // Key_Enter is the key on the number pad; it has to work like the main Return key used above.
    QTest::keyClick(name, Qt::Key_Enter);
    ASSERT_EQ(app.current_page(), 3);

    // Declining to go on without Make: the keyboard is on Make's list.
    QComboBox* make = mapping_list("Make");
    ASSERT_NE(make, nullptr);
    dialogs.yes_no_answers = {false};
    // The key goes to OEM's list, so finding the focus on Make's list afterwards shows that the
    // page moved it to the field in question.
    QTest::keyClick(mapping_list("OEM"), Qt::Key_Return);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].title, "Unmapped Critical Fields");
    EXPECT_EQ(app.current_page(), 3);
    EXPECT_EQ(QApplication::focusWidget(), make);
}

// The text is what button->text() must still return after the key press, without an ampersand for
// the shortcut.
struct Mnemonic {
    const char* button;
    Qt::Key key;
    const char* text;
};

TEST_F(Desktop, AltLettersPressTheButtonsWhoseTextsStayAsShown) {
    browse_to(write_file("register.csv", SMALL));
    // The order matters: Browse is pressed on step 1, Next leads to step 2, where Back can be
    // used, and Back returns to step 1.
    const std::vector<Mnemonic> keys = {{"browseButton", Qt::Key_R, "Browse…"},
                                        {"nextButton", Qt::Key_N, "Next →"},
                                        {"backButton", Qt::Key_B, "← Back"}};
    // A dismissed dialog: Alt+R opens it, but the loaded register stays and Next can still be
    // pressed.
    dialogs.open_answers.push_back(std::nullopt);
    for (const Mnemonic& m : keys) {
        auto* button = find<QPushButton>(m.button);
        ASSERT_TRUE(button->isVisible()) << m.button;
        QSignalSpy clicked(button, &QPushButton::clicked);
        // Sent to the window and not to the button, so the key has to find its button through the
        // shortcut.
        QTest::keyClick(app.windowHandle(), m.key, Qt::AltModifier);
        EXPECT_TRUE(wait_until([&] { return clicked.count() == 1; })) << m.button;
        EXPECT_EQ(button->text(), m.text);
        finish_work();
    }
    EXPECT_EQ(app.current_page(), 1);  // Next to step 2, Back to step 1
    // One request comes from browse_to() at the start and the other from Alt+R.
    EXPECT_EQ(dialogs.open_requests.size(), 2u);
}

TEST_F(Desktop, FlatButtonsDrawTheirFocus) {
    QPushButton* next = next_button();
    // Puts the focus on another button first, so that the first picture of Next is certain to be
    // without it.
    find<QPushButton>("browseButton")->setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(next->hasFocus());
    const QImage plain = next->grab().toImage();
    // The keyboard's focus reason is used because a style may draw the frame only after keyboard
    // navigation.
    next->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(next->hasFocus());
    const QImage focused = next->grab().toImage();
    EXPECT_FALSE(focused == plain) << "no focus frame drawn";
}

TEST_F(Desktop, EveryInputAndButtonHasANameForScreenReaders) {
    const auto check_page = [&](int step) {
        // Searches the whole window, so the header and footer buttons are checked along with the
        // fields of the current step.
        for (QWidget* w : app.findChildren<QWidget*>()) {
            // QAbstractButton covers check boxes as well as push buttons; other widgets are passed
            // over.
            if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) &&
                !qobject_cast<QAbstractButton*>(w))
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            // A name of blanks counts as missing, because a screen reader would have nothing to
            // say.
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
                << "step " << step << ": " << w->metaObject()->className() << " "
                << w->objectName().toStdString();
        }
    };
    // Step 1 is checked before a file is loaded, so its controls need their names from the start.
    check_page(1);
    browse_to(write_file("register.csv", "Plant,Tag,S/N,Notes\nN,t,1,x\n"));
    click_next();
    check_page(2);
    click_next();
    check_page(3);
    dialogs.yes_no_answers = {true};
    click_next();
    ASSERT_EQ(app.current_page(), 4);
    check_page(4);
}

TEST_F(Desktop, WindowPlaceAndFoldersAreRememberedForTheNextRun) {
    const QString source = write_file("register.csv", SMALL);
    browse_to(source);
    click_next();
    click_next();
    dialogs.yes_no_answers = {true};  // Make is not mapped
    click_next();
    ASSERT_EQ(app.current_page(), 4);
    type_into(find<QLineEdit>("outputPathEntry"), dir.filePath("out.xlsx"));
    dialogs.yes_no_answers = {false};
    click_next();
    ASSERT_EQ(next_button()->text(), "Done  ✓");
    // The save dialog starts where the last export went.
    dialogs.save_answers = {std::nullopt};
    click(find<QPushButton>("changeButton"));
    ASSERT_EQ(dialogs.save_requests.size(), 1u);
    // The folder is that of the last export, but the file name is the default one and not the
    // "out.xlsx" typed before.
    EXPECT_EQ(dialogs.save_requests[0].initial_path, dir.filePath("inventory_master.xlsx"));
    app.resize(900, 700);
    ASSERT_TRUE(wait_until([&] { return app.size() == QSize(900, 700); }));
    // Closed before the second window is built, which has to find the size and the folders left by
    // this one.
    app.close();

    // A fresh set of dialogs, so that the requests of the second run are counted from zero.
    testing::ScriptedDialogs next_dialogs;
    // A second application object in the same process stands for the next run; what it knows can
    // have come only from the remembered settings.
    ConverterApp next_run(next_dialogs);
    EXPECT_EQ(next_run.size(), QSize(900, 700));
    next_dialogs.open_answers = {std::nullopt};
    next_run.page<LoadPage>()->browse();
    ASSERT_EQ(next_dialogs.open_requests.size(), 1u);
    // "Browse…" opens in the folder of the last source file, though nothing has been loaded in
    // this run.
    EXPECT_EQ(next_dialogs.open_requests[0].initial_path, dir.path());
}

}  // namespace
}  // namespace kestrune
