// Step 4's review of the problem rows and its comparison with a previous
// master: the buttons, the table dialog they open (rows, counts, filters,
// search, sorting, "Save as CSV…") and the tooltips of facilities to review.
#include "wizard_driver.hpp"

#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QProcess>
#include <QTableView>
#include <map>

#include "changed_registers.hpp"
#include "matching/vocabulary.hpp"

namespace kestrune {
namespace {

using testing::wait_until;

using Rows = std::vector<QStringList>;

// Serial Number on S/N, Make on Make, every other mappable field on Tag,
// but those in `unmapped`.
std::vector<std::pair<QString, QString>> mapping(const QStringList& unmapped = {}) {
    // Each pair is a field and the column to pick for it. Tag is filled in every row of the
    // registers here, so fields mapped to it cause no blank-field problems of their own.
    std::vector<std::pair<QString, QString>> lists;
    for (std::string_view f : MAPPABLE_FIELDS) {
        // A string_view need not end in a null character, so its length is passed along.
        const QString field = QString::fromUtf8(f.data(), static_cast<qsizetype>(f.size()));
        QString column = field == "Serial Number" ? "S/N" : field == "Make" ? "Make" : "Tag";
        // Being listed in `unmapped` wins over the column chosen above, also for Serial Number and
        // Make.
        lists.emplace_back(field, unmapped.contains(field) ? "(Not mapped)" : column);
    }
    // Added outside the loop, so it stays unmapped whatever `unmapped` holds.
    lists.emplace_back("Stock Quantity", "(Not mapped)");
    return lists;
}

// Sheet rows 2 to 11. North holds serial A1 twice (rows 2 and 11), East a
// placeholder serial (4) and an empty one (5); row 6 has no facility and no Make.
const QByteArray PROBLEM_REGISTER =
    "Plant,Tag,S/N,Make\n"
    "N,t1,A1,Acme\n"
    "N,t2,A2,Acme\n"
    "E,t3,N/A,Volta\n"
    "E,t4,,Volta\n"
    ",t5,B7,\n"
    "W,t6,C1,Quill\n"
    "W,t7,C2,Quill\n"
    "W,t8,C3,Quill\n"
    "W,t9,C4,Quill\n"
    "N,t10,A1,Acme\n";

// Its problems, in the order the list holds them.
const Rows PROBLEMS = {{"duplicate_serial", "2", "North", "Serial Number", "A1"},
                       {"duplicate_serial", "11", "North", "Serial Number", "A1"},
                       {"blank_critical", "5", "East", "Serial Number", ""},
                       {"blank_critical", "6", "", "Make", ""},
                       {"suspect_serial", "4", "East", "Serial Number", "N/A"},
                       {"blank_asset", "6", "", "Asset", ""}};

// The rows as the review shows them: each kind by its name.
Rows on_screen(Rows rows) {
    // Only the first cell differs between the saved and the displayed form. at() throws on a kind
    // missing from this map, so a new kind used in PROBLEMS needs an entry here.
    const std::map<QString, QString> names = {{"duplicate_serial", "Duplicate serial"},
                                              {"blank_critical", "Critical field blank"},
                                              {"suspect_serial", "Serial looks damaged by Excel"},
                                              {"blank_asset", "No facility name"}};
    for (QStringList& row : rows) row[0] = names.at(row[0]);
    return rows;
}

// Copies by explicit length, so the view needs no terminating null.
QByteArray bytes(std::string_view s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Builds the exact bytes expected of a saved file: a UTF-8 byte order mark, then lines ending in
// CR LF. Cells are joined without quoting, so use it with values that hold no comma, quote or line
// break.
QByteArray csv_of(const QStringList& header, const Rows& rows) {
    QByteArray out = "\xEF\xBB\xBF" + header.join(',').toUtf8() + "\r\n";
    for (const QStringList& row : rows) out += row.join(',').toUtf8() + "\r\n";
    return out;
}

// The problem list and the comparison use the same object names for their table, filters and
// buttons, so these helpers work on either dialog.
class TableDialogs : public testing::Wizard {
  protected:
    template <typename W>
    static W* in(QDialog* d, const char* name) {
        W* w = d->findChild<W*>(QString::fromLatin1(name));
        // ASSERT cannot be used in a function that returns a value. The failure names the missing
        // widget before the caller uses the pointer.
        EXPECT_NE(w, nullptr) << "no widget named " << name;
        return w;
    }
    static QString text_of(QDialog* d, const char* label) { return in<QLabel>(d, label)->text(); }

    // The rows as the table shows them, top to bottom.
    static Rows shown(QDialog* d) {
        // Reads the model attached to the view, so filtering and sorting show up in the result.
        // Rows hidden merely in the view would still be listed.
        const QAbstractItemModel* m = in<QTableView>(d, "rowTableView")->model();
        Rows out;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
            out.push_back(cells);
        }
        return out;
    }
    static QStringList titles(QDialog* d) {
        const QAbstractItemModel* m = in<QTableView>(d, "rowTableView")->model();
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // A click on the title of column `section`, as the user sorts.
    static void click_title(QDialog* d, int section) {
        QHeaderView* header = in<QTableView>(d, "rowTableView")->horizontalHeader();
        QWidget* viewport = header->viewport();
        // The middle of the title: a section starting at x 100 and 80 wide is clicked at x 140,
        // well away from the edges where a drag would resize it.
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        viewport->height() / 2);
        // The click goes to the native window, and Qt passes it to whichever widget lies at that
        // point. The title must therefore be visible: one that is covered or scrolled away would
        // not be hit.
        QTest::mouseClick(viewport->window()->windowHandle(), Qt::LeftButton, {},
                          viewport->mapTo(viewport->window(), at));
    }
    static void choose(QDialog* d, const char* list, const QString& text) {
        auto* combo = in<QComboBox>(d, list);
        // findText gives -1 for a missing entry, and setCurrentIndex(-1) would clear the selection
        // instead of failing. The ASSERT leaves this helper only; the test goes on.
        ASSERT_GE(combo->findText(text), 0) << "no " << text.toStdString() << " in " << list;
        combo->setCurrentIndex(combo->findText(text));
    }
    // Saves through "Save as CSV…" to `path` and returns the bytes written.
    QByteArray save_csv(QDialog* d, const QString& path) {
        // The answer must be queued before the click, because the click is what asks for the path.
        // The file is read straight afterwards, so saving has to be finished when the click
        // returns.
        dialogs.save_answers.push_back(path);
        click(in<QPushButton>(d, "saveCsvButton"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    void close(QDialog* d) {
        QPointer<QDialog> watch(d);
        click(in<QPushButton>(d, "rowTableClose"));
        // Waits for deletion, not just for hiding, so a dialog that is closed but kept alive fails
        // here.
        EXPECT_TRUE(wait_until([&] { return watch.isNull(); })) << "the dialog stayed";
        // A modal dialog left behind would block later clicks on the wizard.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    QString in_dir(const char* name) const { return QDir(dir.path()).filePath(name); }
    // Tests address these by position, so the order in which findChildren returns the rows
    // matters.
    std::vector<QFrame*> summary_rows() {
        auto rows = content()->findChildren<QFrame*>("summaryRow");
        return {rows.begin(), rows.end()};
    }
};

class ProblemReview : public TableDialogs {
  protected:
    void SetUp() override {
        TableDialogs::SetUp();
        // Three names for four facilities: the codes N, E and W get one each, and the row without
        // a facility stays unnamed.
        drive_to_summary(PROBLEM_REGISTER, {"North", "East", "West"}, mapping());
    }
    // Returns null when the summary has no review button, so each test checks the result before
    // using it.
    QDialog* open_review() {
        auto* button = find<QPushButton>("reviewProblemsButton");
        if (button == nullptr) return nullptr;
        click(button);
        return shown_dialog("problemDialog");
    }
};

TEST_F(ProblemReview, OneClickFromTheSummaryToEveryProblemRow) {
    auto* button = find<QPushButton>("reviewProblemsButton");
    ASSERT_NE(button, nullptr);
    // The button counts problems, not rows: sheet row 6 is in the list twice, once for its blank
    // Make and once for its missing facility.
    EXPECT_EQ(button->text(), "Review 6 problems…");
    EXPECT_EQ(find<QPushButton>("compareMasterButton")->text(), "Compare with a previous master…");

    QDialog* d = open_review();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Problem rows");
    EXPECT_EQ(QApplication::activeModalWidget(), d);
    EXPECT_EQ(titles(d), (QStringList{"Kind", "Row", "Asset", "Field", "Value"}));
    // The order is by kind, not by row: row 11 comes before row 5, because both duplicates stand
    // first.
    EXPECT_EQ(shown(d), on_screen(PROBLEMS));
    EXPECT_EQ(text_of(d, "rowTableCounts"),
              "Problems: Duplicate serial 2; Critical field blank 2; Serial looks damaged by Excel "
              "1; No facility name 1");
    EXPECT_EQ(text_of(d, "rowTableShown"), "Showing 6 of 6 rows");
    EXPECT_EQ(in<QComboBox>(d, "facilityFilter")->count(), 5)
        << "All facilities, North, East, the empty name and West";
    // Tab leaves the table for the next control.
    auto* view = in<QTableView>(d, "rowTableView");
    view->setFocus();
    // Focus may arrive a moment later, and a Tab sent before that would not test the table.
    ASSERT_TRUE(wait_until([&] { return view->hasFocus(); }));
    // A QTableView uses Tab to step through its cells unless told otherwise, which would trap
    // keyboard users inside the table.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_FALSE(view->hasFocus()) << "the table keeps the Tab";
    close(d);
    EXPECT_EQ(app.current_page(), 4);
}

TEST_F(ProblemReview, KindFacilityAndSearchNarrowTheRowsAndTheCounts) {
    QDialog* d = open_review();
    ASSERT_NE(d, nullptr);
    choose(d, "kindFilter", "Critical field blank");
    EXPECT_EQ(text_of(d, "rowTableKindExplanation"),
              "Make, Model / Version or Serial Number is mapped but empty in this row.");
    // PROBLEMS[2] and [3] are the blank serial in row 5 and the blank Make in row 6, from two
    // different facilities.
    EXPECT_EQ(shown(d), on_screen({PROBLEMS[2], PROBLEMS[3]}));
    EXPECT_EQ(text_of(d, "rowTableShown"), "Showing 2 of 6 rows");
    EXPECT_EQ(text_of(d, "rowTableCounts"),
              "Problems: Duplicate serial 2; Critical field blank 2; Serial looks damaged by Excel "
              "1; No facility name 1")
        << "the counts are per kind: a kind chosen leaves them";

    // The kind filter is still on, so one row is shown. The counts follow the facility alone: row
    // 6 has one blank field and one missing facility, giving 0, 1, 0, 1.
    choose(d, "facilityFilter", "(empty name)");
    EXPECT_EQ(shown(d), on_screen({PROBLEMS[3]}));
    EXPECT_EQ(text_of(d, "rowTableCounts"),
              "Problems: Duplicate serial 0; Critical field blank 1; Serial looks damaged by Excel "
              "0; No facility name 1");

    choose(d, "kindFilter", "All kinds");
    // The explanation belongs to a single kind, so it is emptied when all kinds are shown.
    EXPECT_EQ(text_of(d, "rowTableKindExplanation"), "");
    choose(d, "facilityFilter", "East");
    // East has the empty serial of row 5 and the placeholder of row 4. They keep the list's order
    // by kind, so row 5 comes first.
    EXPECT_EQ(shown(d), on_screen({PROBLEMS[2], PROBLEMS[4]}));
    EXPECT_EQ(text_of(d, "rowTableCounts"),
              "Problems: Duplicate serial 0; Critical field blank 1; Serial looks damaged by Excel "
              "1; No facility name 0");

    // The search looks in every column as shown, in any letter case.
    choose(d, "facilityFilter", "All facilities");
    auto* search = in<QLineEdit>(d, "searchBox");
    type_into(search, "n/a");
    EXPECT_EQ(shown(d), on_screen({PROBLEMS[4]}));
    // The register holds the code N; the match is on the facility name as displayed.
    type_into(search, "north");
    EXPECT_EQ(shown(d), on_screen({PROBLEMS[0], PROBLEMS[1]}));
    // This word occurs in the displayed name of the kind but not in its id, suspect_serial, so the
    // search has to run on the displayed text.
    type_into(search, "damaged");
    EXPECT_EQ(shown(d), on_screen({PROBLEMS[4]}));
    // Row numbers are searched as text too; 11 is found in the Row column of the second duplicate.
    type_into(search, "11");
    EXPECT_EQ(shown(d), on_screen({PROBLEMS[1]}));
    type_into(search, "nothing like it");
    // No match leaves an empty table, while the total in the line below stays at 6.
    EXPECT_EQ(shown(d), Rows{});
    EXPECT_EQ(text_of(d, "rowTableShown"), "Showing 0 of 6 rows");
    type_into(search, "");
    EXPECT_EQ(shown(d), on_screen(PROBLEMS));
    close(d);
}

TEST_F(ProblemReview, TitlesSortRowNumbersAsNumbersAndTextsAsTexts) {
    QDialog* d = open_review();
    ASSERT_NE(d, nullptr);
    // Reads the table anew on each call, so it gives the order after the latest click.
    auto column = [&](int c) {
        QStringList out;
        for (const QStringList& row : shown(d)) out << row[c];
        return out;
    };
    click_title(d, 1);
    // Compared as text, 11 would come before 2. Row 6 appears twice because it has two problems.
    EXPECT_EQ(column(1), (QStringList{"2", "4", "5", "6", "6", "11"}));
    click_title(d, 1);
    // A second click on the same title reverses the order.
    EXPECT_EQ(column(1), (QStringList{"11", "6", "6", "5", "4", "2"}));
    click_title(d, 0);
    // A different title starts ascending again. The kinds are ordered by their displayed names, so
    // "Critical field blank" leads although the duplicates come first in the unsorted list.
    EXPECT_EQ(column(0), (QStringList{"Critical field blank", "Critical field blank",
                                      "Duplicate serial", "Duplicate serial", "No facility name",
                                      "Serial looks damaged by Excel"}));
    // Sorting and narrowing go together.
    choose(d, "facilityFilter", "North");
    click_title(d, 1);
    // The filter was set while the table was sorted by kind; the click then sorts just the two
    // rows left.
    EXPECT_EQ(column(1), (QStringList{"2", "11"}));
    close(d);
}

TEST_F(ProblemReview, SaveAsCsvWritesTheRowsShownAsTheCommandLineDoes) {
    QDialog* d = open_review();
    ASSERT_NE(d, nullptr);
    // All of them, in the ids the command line writes, beside the register.
    const QString path = in_dir("problems.csv");
    // PROBLEMS is used without on_screen: the file gets ids such as duplicate_serial where the
    // dialog shows "Duplicate serial".
    EXPECT_EQ(save_csv(d, path), csv_of({"Kind", "Row", "Asset", "Field", "Value"}, PROBLEMS));
    ASSERT_EQ(dialogs.save_requests.size(), 1u);
    const SaveFileRequest& req = dialogs.save_requests[0];
    // Comparing the four fields as one list shows them all in a failure. The proposed path lies in
    // the folder of the register.
    EXPECT_EQ((QStringList{req.title, req.default_suffix, req.filter, req.initial_path}),
              (QStringList{"Save problem rows as…", "csv", "CSV UTF-8 (*.csv)",
                           in_dir("problem_rows.csv")}));
    EXPECT_EQ(text_of(d, "rowTableSaved"), "Saved all 6 rows → " + path);
    // Narrowed and sorted: the rows as shown, and the line says so.
    choose(d, "facilityFilter", "North");
    // Two clicks give descending order, row 11 before row 2. One click would give 2, 11, the same
    // as the unsorted list, and could not show that the file follows the sorting.
    click_title(d, 1);
    click_title(d, 1);
    EXPECT_EQ(save_csv(d, path),
              csv_of({"Kind", "Row", "Asset", "Field", "Value"}, {PROBLEMS[1], PROBLEMS[0]}));
    // The wording changes from "all 6" to "2 shown of 6", so a partial file is not mistaken for
    // the full list.
    EXPECT_EQ(text_of(d, "rowTableSaved"), "Saved the 2 shown of 6 rows → " + path);
    EXPECT_TRUE(dialogs.shown.empty());

    // A folder that is not there: the reason, and no file.
    const QString nowhere = in_dir("missing/problems.csv");
    // save_csv is not used here because it expects the file to exist afterwards.
    dialogs.save_answers.push_back(nowhere);
    click(in<QPushButton>(d, "saveCsvButton"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "error");
    EXPECT_EQ(dialogs.shown[0].title, "Save Failed");
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("Could not save file:\n"))
        << dialogs.shown[0].text.toStdString();
    // A longer text means that a reason follows the prefix. Its wording is left open.
    EXPECT_GT(dialogs.shown[0].text.size(), QString("Could not save file:\n").size());
    EXPECT_FALSE(QFile::exists(nowhere));

    // Never over the register being converted.
    dialogs.save_answers.push_back(app.state().src_file_path.value());
    // The path of the loaded register itself is given as the save target, which must be refused
    // with a second error box.
    click(in<QPushButton>(d, "saveCsvButton"));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].title, "Save Failed") << dialogs.shown[1].text.toStdString();
    QFile source(app.state().src_file_path.value());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Read back from disk and compared byte for byte: an error shown after the file had already
    // been emptied would still fail.
    EXPECT_EQ(source.readAll(), PROBLEM_REGISTER);

    // Cancelled: nothing happens.
    dialogs.save_answers.push_back(std::nullopt);
    click(in<QPushButton>(d, "saveCsvButton"));
    // Still the two earlier boxes: a cancelled save raises no message.
    EXPECT_EQ(dialogs.shown.size(), 2u);
    close(d);
}

TEST_F(ProblemReview, AFacilityToReviewNamesItsProblemsInATooltip) {
    const std::vector<QFrame*> rows = summary_rows();
    ASSERT_EQ(rows.size(), 4u);  // North, East, the empty name, West
    // The duplicate serials put North up for review. East and the unnamed facility have problems
    // in the list as well, blank or placeholder serials and a blank Make, yet they count as ready
    // and get no tooltip.
    EXPECT_EQ(rows[0]->toolTip(), "Duplicate serial (2): rows 2, 11");
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->toolTip(), "") << "row " << i << " is ready";
}

TEST_F(TableDialogs, ATooltipNamesTheUnmappedFieldsAndTheFirstTenRowsOfAKind) {
    QByteArray csv = "Plant,Tag,S/N,Make\n";
    // These twelve rows share serial X and fill sheet rows 2 to 13, since row 1 is the header. The
    // row added after the loop, with an empty serial, is row 14.
    for (int i = 0; i < 12; ++i) csv += "N,t,X,Acme\n";
    csv += "N,t,,Acme\n";
    // Leaving Product Family unmapped adds the first line of the tooltip.
    drive_to_summary(csv, {"North"}, mapping({"Product Family"}));
    const std::vector<QFrame*> rows = summary_rows();
    ASSERT_EQ(rows.size(), 1u);
    // Twelve duplicates are counted but ten rows are named, 2 to 11, followed by an ellipsis. The
    // blank serial is listed here because the facility is up for review anyway, and a single row
    // is written "row", not "rows".
    EXPECT_EQ(rows[0]->toolTip(),
              "Unmapped mandatory fields: Product Family\n"
              "Duplicate serial (12): rows 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, …\n"
              "Critical field blank (1): row 14");
}

TEST_F(TableDialogs, NoProblemsNoReviewButton) {
    // Both rows have serial A1 but in different facilities, which is not a duplicate: serials are
    // compared within one facility.
    drive_to_summary("Plant,Tag,S/N,Make\nN,t1,A1,Acme\nE,t2,A1,Volta\n", {"North", "East"},
                     mapping());
    EXPECT_EQ(app.findChild<QPushButton*>("reviewProblemsButton"), nullptr);
    // Comparing does not depend on problems, so its button is there even when the review button is
    // not.
    EXPECT_NE(app.findChild<QPushButton*>("compareMasterButton"), nullptr);
    for (QFrame* row : summary_rows()) EXPECT_EQ(row->toolTip(), "");
}

// The same titles serve for the table and for the header line of the saved file, so their order
// matters in both.
const QStringList CHANGE_COLUMNS = {
    "Change", "Asset",           "Old Row", "New Row",   "Serial Number", "Physical Location",
    "Make",   "Model / Version", "Field",   "Old Value", "New Value"};
// An added row has no old row number and a removed one no new number. A changed row has both, and
// they can differ, as in 5 and 4. Serial SN5 stands once in the old master and twice in the new
// rows, so no pair is clear and all three are listed as unpaired. Physical Location shows the new
// value, L9 rather than L2.
const Rows CHANGES = {
    {"added", "P001", "", "7", "SN6", "L4", "Quill", "M-6", "", "", ""},
    {"removed", "P001", "4", "", "SN3", "L3", "Volta", "M-3", "", "", ""},
    {"changed", "P001", "3", "3", "SN2", "L9", "Acme", "M-2", "Physical Location", "L2", "L9"},
    {"changed", "P002", "5", "4", "", "L1", "Bright", "M-4", "Item Description", "Relay",
     "Relay unit"},
    {"unpaired", "P002", "6", "", "SN5", "L2", "Bright", "M-5", "", "", ""},
    {"unpaired", "P002", "", "5", "SN5", "L2", "Bright", "M-5", "", "", ""},
    {"unpaired", "P002", "", "6", "SN5", "L2", "Bright", "M-5", "", "", ""}};

// The old master written by the command line, the new rows in the wizard on step 4.
class CompareMasters : public TableDialogs {
  protected:
    void SetUp() override {
        TableDialogs::SetUp();
        QProcess cli;
        // Plant is the facility column only, not a part number.
        cli.start(QStringLiteral(KESTRUNE_CLI),
                  {"convert", write_file("old.csv", bytes(testing::OLD_REGISTER)), "-o", old_master,
                   "--unmap", "Exact OEM Part Number"});
        // The exit code has a meaning only once the process has ended, so the wait comes first;
        // its deadline keeps a hanging program from blocking the test run.
        ASSERT_TRUE(cli.waitForFinished(testing::GUI_DEADLINE_MS));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        // The same field is left unmapped as in the command line run, so both sides of the
        // comparison are mapped alike there.
        drive_to_summary(bytes(testing::NEW_REGISTER), {"P001", "P002"},
                         {{"Exact OEM Part Number", "(Not mapped)"}});
        // After this, open_requests[0] in a test is the request made by the compare button.
        dialogs.open_requests.clear();  // the register's
    }
    // Looks for the dialog right after the click, without waiting, and returns null when none was
    // opened. The refusal test relies on that null.
    QDialog* compare_with(const QString& path) {
        dialogs.open_answers.push_back(path);
        click(find<QPushButton>("compareMasterButton"));
        return app.findChild<QDialog*>("compareDialog");
    }
    // Set while the fixture is constructed, before SetUp runs. This works because `dir` belongs to
    // a base class and therefore exists already.
    const QString old_master = in_dir("old.xlsx");
};

TEST_F(CompareMasters, ShowsTheRowsAddedRemovedChangedAndUnpairedPerFacility) {
    QDialog* d = compare_with(old_master);
    ASSERT_NE(d, nullptr);
    // The window needs its real size before the column widths are measured below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    ASSERT_EQ(dialogs.open_requests.size(), 1u);
    EXPECT_EQ(dialogs.open_requests[0].title, "Select a previous inventory master");
    EXPECT_EQ(dialogs.open_requests[0].filters,
              (QStringList{"Excel Workbook (*.xlsx)", "All files (*.*)"}));
    EXPECT_EQ(dialogs.open_requests[0].initial_path, dir.path()) << "beside the register";
    EXPECT_TRUE(dialogs.shown.empty());

    EXPECT_EQ(d->windowTitle(), "Changes since old.xlsx");
    EXPECT_EQ(titles(d), CHANGE_COLUMNS);
    // Every column in view on the laptop screen, Field, Old and New included.
    auto* view = in<QTableView>(d, "rowTableView");
    // The columns together must fit the visible width, so no sideways scrolling is needed. Layout
    // can settle after the window appears, hence the wait, and a width of 0 means that it has not
    // happened yet.
    EXPECT_TRUE(wait_until([&] {
        return view->viewport()->width() > 0 &&
               view->horizontalHeader()->length() <= view->viewport()->width();
    })) << view->horizontalHeader()->length() << " wide in a view of "
        << view->viewport()->width();
    EXPECT_EQ(shown(d), CHANGES);
    // The unchanged row is counted but not listed. The seven listed rows are 1 added, 1 removed, 2
    // changed and 3 unpaired, the last split into 1 old and 2 new.
    EXPECT_EQ(text_of(d, "rowTableCounts"),
              "Rows: 1 added, 1 removed, 2 changed, 1 unchanged; unpaired 1 old, 2 new");
    choose(d, "facilityFilter", "P001");
    EXPECT_EQ(shown(d), (Rows{CHANGES[0], CHANGES[1], CHANGES[2]}));
    // The unchanged row belongs to P001. One of the two changes and all the unpaired rows belong
    // to P002, so they drop out of these counts.
    EXPECT_EQ(text_of(d, "rowTableCounts"),
              "Rows: 1 added, 1 removed, 1 changed, 1 unchanged; unpaired 0 old, 0 new");
    choose(d, "facilityFilter", "P002");
    choose(d, "kindFilter", "unpaired");
    EXPECT_EQ(shown(d), (Rows{CHANGES[4], CHANGES[5], CHANGES[6]}));
    // Column 3 is New Row, with the values empty, 5 and 6. Ascending order puts the empty one
    // first, so the rows stay as they were.
    click_title(d, 3);
    EXPECT_EQ(shown(d), (Rows{CHANGES[4], CHANGES[5], CHANGES[6]})) << "no new row sorts first";

    const QString path = in_dir("changes.csv");
    // Unlike the problem list, the first column is saved just as it is displayed, so CHANGES
    // serves for both without translation.
    EXPECT_EQ(save_csv(d, path), csv_of(CHANGE_COLUMNS, {CHANGES[4], CHANGES[5], CHANGES[6]}))
        << "the rows shown";
    // at(0) throws if no request was made, whereas [0] would read past the end.
    EXPECT_EQ(dialogs.save_requests.at(0).title, "Save changes as…");
    EXPECT_EQ(dialogs.save_requests.at(0).initial_path, in_dir("master_changes.csv"));
    close(d);
}

TEST_F(CompareMasters, TheMasterAProfileCameFromIsOfferedFirst) {
    // Set directly, without loading a profile: with a path here the file dialog starts at that
    // file instead of in the register's folder.
    app.profiles().previous_master_path = old_master;
    dialogs.open_answers.push_back(std::nullopt);
    click(find<QPushButton>("compareMasterButton"));
    ASSERT_EQ(dialogs.open_requests.size(), 1u);
    EXPECT_EQ(dialogs.open_requests[0].initial_path, old_master);
    EXPECT_EQ(app.findChild<QDialog*>("compareDialog"), nullptr) << "cancelled";
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CompareMasters, AFileThatIsNoMasterIsRefusedWithItsMessage) {
    // This is the register that SetUp wrote for the command line, so the file exists and is
    // refused for its content.
    const QString refused = in_dir("old.csv");
    EXPECT_EQ(compare_with(refused), nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "error");
    EXPECT_EQ(dialogs.shown[0].title, "Compare Failed");
    // Just the start of the message is compared, so text after "plain text" may vary.
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("\"" + refused +
                                                 "\" is not an inventory master: the file is "
                                                 "plain text"))
        << dialogs.shown[0].text.toStdString();
    // A busy cursor still set after the failure would stay over the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(app.current_page(), 4);
}

}  // namespace
}  // namespace kestrune
