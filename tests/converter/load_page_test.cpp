// Step 1: loading a file through "Browse…", its refusals and the
// header-problem dialog.
#include "wizard_driver.hpp"

#include <QDialog>

#include "conversion/loader.hpp"
#include "converter/palette.hpp"
#include "error.hpp"

namespace kestrune {
namespace {

using testing::wait_until;

using testing::ShownBox;
using testing::Wizard;

// The grid is sized to trigger both formatting rules at once: 1234 rows need a thousands
// separator, and 12 columns exceed the eight that the panel names, leaving 12 - 8 = 4 for the
// "more" count.
TEST_F(Wizard, AcceptedFileIsDescribedInPanelStatusAndPathEntry) {
    const QString path = write_file("register.csv", testing::letter_grid_csv(12, 1234));
    browse_to(path);

    ASSERT_EQ(dialogs.open_requests.size(), 1u);
    EXPECT_EQ(dialogs.open_requests[0].title, "Select source spreadsheet");
    // The extra parentheses keep the commas inside the braces from being taken as further macro
    // arguments.
    EXPECT_EQ(dialogs.open_requests[0].filters,
              (QStringList{"Excel / CSV (*.xlsx *.xlsm *.xlsb *.xls *.ods *.xml *.csv *.txt "
                           "*.htm *.html)",
                           "All files (*)"}));
    EXPECT_TRUE(dialogs.shown.empty());

    EXPECT_EQ(status(), "Loaded: 1,234 rows × 12 columns.");
    EXPECT_EQ(panel_text(),
              "  Rows: 1,234     Columns: 12\n\n  Detected columns:\n"
              "  A, B, C, D, E, F, G, H  …(+4 more)");
    EXPECT_EQ(testing::ink(find<QLabel>("loadInfoLabel")), palette::TEXT_DARK);
    EXPECT_EQ(path_entry(), path);
    EXPECT_TRUE(find<QLineEdit>("sourcePathEntry")->isReadOnly());
    EXPECT_EQ(app.state().src_file_path.value(), path);
    ASSERT_TRUE(app.state().src_df.has_value());
    EXPECT_EQ(app.state().src_df->row_count(), 1234u);
    // The state holds all twelve names, though the panel shortens its list.
    EXPECT_EQ(app.state().src_headers, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G",
                                                                 "H", "I", "J", "K", "L"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is gone";
}

struct PreviewCase {
    int columns;
    QString last_line;
};
// GoogleTest picks this up by argument lookup and names a failing case by it instead of dumping
// the struct's bytes.
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.columns << " columns"; }

class Preview : public Wizard, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(Preview, ListsEightColumnsThenCountsTheRest) {
    browse_to(write_file("r.csv", testing::letter_grid_csv(GetParam().columns, 1)));
    // Split at line breaks, the panel text has the row and column counts in field 0, a blank in 1,
    // the heading in 2 and the names from 3 on. With no end given, the section runs to the end of
    // the text, so a stray extra line would fail too.
    EXPECT_EQ(panel_text().section('\n', 3), GetParam().last_line);
}

// The cases sit on the limits: 2 columns, where one is already refused; 8, which still fit without
// a suffix; and 9, the first count to get one.
INSTANTIATE_TEST_SUITE_P(Columns, Preview,
                         ::testing::Values(PreviewCase{2, "  A, B"},
                                           PreviewCase{8, "  A, B, C, D, E, F, G, H"},
                                           PreviewCase{9, "  A, B, C, D, E, F, G, H  …(+1 more)"}));

TEST_F(Wizard, ASeparatorWarningOfTheReaderStandsBelowThePanelUntilAFileWithoutOne) {
    // The header splits at semicolons into three names, while both data rows use commas, hence "2
    // of the 2" in the warning.
    browse_to(write_file("mixed.csv", "Plant;Tag;S/N\nN,t1,A\nE,t2,B\n"));
    ASSERT_TRUE(app.state().src_df.has_value()) << "a warning does not refuse the file";
    auto* warning = find<QLabel>("loadWarningLabel");
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isVisible());
    // Just the start of the message is pinned; whatever the reader adds after it may change
    // freely.
    EXPECT_TRUE(warning->text().startsWith(
        "⚠  The header row is split by semicolons into 3 columns, but 2 of the 2 data rows hold "
        "no semicolon"))
        << warning->text().toStdString();
    EXPECT_EQ(testing::ink(warning), palette::AMBER_FG);

    browse_to(write_file("plain.csv", "Plant,Tag,S/N\nN,t1,A\n"));
    // The label must still exist after a file without a warning, merely hidden, since it is
    // dereferenced here without a null check.
    EXPECT_FALSE(find<QLabel>("loadWarningLabel")->isVisible());
}

// Two blanks in five names is under half and passes; two in four, as in the HalfUnnamed case
// below, is refused.
TEST_F(Wizard, FiveColumnsWithTwoBlankNamesAreAcceptedUnderTheLoadersNames) {
    browse_to(write_file("r.csv", "A,,B,,C\n1,2,3,4,5\n"));
    ASSERT_EQ(app.state().src_headers.size(), 5u);
    QStringList names;
    // The expected line is built from the loaded headers, so the test fixes no wording for the
    // filled-in names, but demands that panel and state agree on them.
    for (const std::string& h : app.state().src_headers) names << QString::fromStdString(h);
    EXPECT_EQ(panel_text().section('\n', 3), "  " + names.join(", "));
    EXPECT_EQ(status(), "Loaded: 1 rows × 5 columns.");
}

// What a refused load shows; every case follows a good load, which must
// survive it untouched.
struct RefusalCase {
    const char* name;
    std::optional<QByteArray> content;  // none: a path that does not exist
    // The file dialog is answered with no choice; the content is still written to disk but never
    // picked.
    bool cancelled = false;
    QString title;  // of the error box; empty: no box
    QString text;   // of the error box; for a read failure, the text before the reader's
    // True when the refusal comes as the header-problem dialog; title and text then stay empty,
    // because no message box goes with it.
    bool header_dialog = false;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusedLoad : public Wizard, public ::testing::WithParamInterface<RefusalCase> {};

// Loads a good file, notes what the page shows, attempts the bad load, then checks page and state
// against the good file. Going on to step 2 at the end shows that the earlier load is still
// usable, not just still displayed.
TEST_P(RefusedLoad, ShowsItsMessageAndLeavesTheEarlierLoadInPlace) {
    const RefusalCase& c = GetParam();
    const QString good = write_file("good.csv", "Plant,Make\nNorth,ABB\nSouth,Siemens\n");
    browse_to(good);
    const QString panel_before = panel_text();
    const QString status_before = status();

    QString bad = c.content ? write_file("bad.csv", *c.content) : dir.filePath("missing.xlsx");
    QString expected_text = c.text;
    if (!c.content) {
        try {
            // Calls the reader directly on the same missing path to obtain its own message, which
            // is appended to the fixed first line. If it does not throw, FAIL ends the test here,
            // as there would be nothing to compare with.
            read_source_table(bad.toStdString());
            FAIL() << "the missing file was read";
        } catch (const Error& e) {
            expected_text += QString::fromUtf8(e.what());
        }
    }
    browse_to(c.cancelled ? std::nullopt : std::optional<QString>(bad));

    // Checking the whole list of shown boxes also catches a second, unexpected one.
    if (c.title.isEmpty()) {
        EXPECT_TRUE(dialogs.shown.empty());
    } else {
        EXPECT_EQ(dialogs.shown, (std::vector<ShownBox>{{"error", c.title, expected_text}}));
    }
    auto* dialog = app.findChild<QDialog*>("headerWarningDialog");
    EXPECT_EQ(dialog != nullptr, c.header_dialog);
    // The dialog is application-modal, so it has to be closed before the click on Next below can
    // reach the window.
    if (dialog) dialog->close();

    EXPECT_EQ(path_entry(), good);
    EXPECT_EQ(panel_text(), panel_before);
    EXPECT_EQ(status(), status_before);
    EXPECT_EQ(app.state().src_file_path.value(), good);
    EXPECT_EQ(app.state().src_headers, (std::vector<std::string>{"Plant", "Make"}));
    ASSERT_TRUE(app.state().src_df.has_value());
    EXPECT_EQ(app.state().src_df->row_count(), 2u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    click_next();
    EXPECT_EQ(app.current_page(), 2) << "Next goes on with the earlier file";
    // "Plant" is a column of good.csv alone; the bad files use names such as A and B, so a leaked
    // header list would show here.
    EXPECT_EQ(app.state().choices.fac_col, std::optional<std::string>("Plant"));
}

// The cancelled file would load if chosen, so nothing but the cancel keeps it out. HeaderOnly has
// two columns but no rows, OneColumn has two rows but a single column, and both end in the same
// message. HalfUnnamed has 2 blanks in 4 names.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedLoad,
    ::testing::Values(
        RefusalCase{"Cancelled", QByteArray("A,B\n1,2\n"), true, "", ""},
        RefusalCase{"Unreadable", std::nullopt, false, "Load Error", "Could not read file:\n"},
        RefusalCase{"HeaderOnly", QByteArray("A,B\n"), false, "Invalid File",
                    "File appears empty or has too few columns."},
        RefusalCase{"OneColumn", QByteArray("A\n1\n2\n"), false, "Invalid File",
                    "File appears empty or has too few columns."},
        RefusalCase{"HalfUnnamed", QByteArray("A,,B,\n1,2,3,4\n"), false, "", "", true}));

TEST_F(Wizard, HeaderProblemDialogBlocksTheWindowUntilClosed) {
    // The trailing comma makes a fourth, nameless column, which together with the empty second one
    // gives the "2 of 4" in the message.
    browse_to(write_file("merged.csv", "Site,,Tag,\nN,1,T1,x\n"));

    auto* dialog = app.findChild<QDialog*>("headerWarningDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialogs.shown.empty()) << "no message box besides the dialog";
    EXPECT_EQ(dialog->windowTitle(), "⚠ Header Problem Detected");
    EXPECT_EQ(dialog->size(), QSize(520, 400));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "not resizable";
    EXPECT_EQ(testing::face(dialog), "#1a0000");
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    // Centred on the main window: 260 and 200 are half of the dialog's 520 by 400.
    EXPECT_EQ(dialog->pos(),
              QPoint(app.x() + app.width() / 2 - 260, app.y() + app.height() / 2 - 200));
    EXPECT_EQ(dialog->findChild<QLabel*>("headerWarningMessage")->text(),
              "2 of 4 columns have no recognisable name.\n\n"
              "This usually means your spreadsheet has merged or grouped\n"
              "headers across multiple rows. The converter requires a\n"
              "single header row in Row 1 with one clear name per column.\n\n"
              "Please fix your spreadsheet and try again.");
    EXPECT_EQ(dialog->findChild<QLabel*>("headerWarningHowTo")->text(),
              "How to fix:  Delete any merged/grouped header rows above your data.\n"
              "Ensure Row 1 contains your actual column names.");
    auto* close = dialog->findChild<QPushButton*>("headerWarningClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Close — Fix Spreadsheet First");

    // The main window takes no clicks while the dialog is up.
    click(find<QPushButton>("browseButton"));
    // With no file loaded, a click that got through would raise the "No File" box, as the last
    // step of this test shows. The empty list of boxes therefore proves that the click was
    // blocked, and the single open request is the one from loading the file.
    click_next();
    EXPECT_EQ(dialogs.open_requests.size(), 1u);
    EXPECT_TRUE(dialogs.shown.empty());

    // QPointer turns null once the dialog is destroyed, so the wait below tells a deleted dialog
    // from one that is merely hidden.
    QPointer<QDialog> watch(dialog);
    click(close);
    EXPECT_TRUE(wait_until([&] { return watch.isNull(); })) << "the dialog stayed";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(app.current_page(), 1);
    // There was no earlier load here, so the refused file must leave the state empty and the
    // status at its opening text.
    EXPECT_FALSE(app.state().src_df.has_value());
    EXPECT_EQ(status(), "Load a spreadsheet to begin.");

    click_next();  // the window answers again
    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownBox>{{"warning", "No File", "Please load a spreadsheet first."}}));
}

}  // namespace
}  // namespace kestrune
