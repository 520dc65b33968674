// Step 1 with registers as they arrive (tests/data/sheets): the header-problem
// dialog's suggested row, the sheet drop-down after a refused cover sheet,
// the encoding choice for a CSV file that is not UTF-8, and the preview. Each
// ends with the table the loader reads with the same choices.
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>

#include "conversion/loader.hpp"
#include "fixtures.hpp"
#include "table_matchers.hpp"
#include "wizard_driver.hpp"

namespace kestrune {
namespace {

using testing::wait_until;

using testing::ShownBox;
using testing::texts_of;

// Both parts are decoded as UTF-8, so a data folder with letters outside ASCII in its path is
// still found.
QString sheets_file(const char* name) {
    return QString::fromUtf8(KESTRUNE_TEST_DATA) + "/sheets/" + QString::fromUtf8(name);
}

class ReadChoiceWizard : public testing::Wizard {
  protected:
    // Clicks `button` of `dialog` and waits until the dialog is gone.
    void click_and_wait_closed(QDialog* dialog, const char* button) {
        // The click may delete the dialog, and a raw pointer could then dangle. QPointer turns
        // null on deletion, so hidden and deleted both count as closed.
        QPointer<QDialog> watch(dialog);
        click(dialog->findChild<QPushButton*>(button));
        EXPECT_TRUE(wait_until([&] { return watch.isNull() || !watch->isVisible(); }));
    }
    // The accepted table is the one the loader reads from `file` with `expected`.
    void expect_loaded(const QString& file, const ReadChoices& expected) {
        // A failed ASSERT returns from this helper, not from the test that called it. It keeps the
        // dereferences below from running on an empty table.
        ASSERT_TRUE(app.state().src_df.has_value());
        EXPECT_EQ(app.state().choices.read, expected);
        // The loader is called directly with the expected choices and its cells are compared with
        // the wizard's. A choice that is recorded but not applied to the table therefore fails
        // here, even though the line above passes.
        EXPECT_EQ(texts_of(*app.state().src_df),
                  texts_of(read_source_table(file.toStdString(), expected)));
        EXPECT_EQ(app.state().src_file_path.value(), file);
        // The row count comes from the accepted table, but the column count is fixed, so this
        // helper suits files with six columns.
        EXPECT_EQ(
            status(),
            QStringLiteral("Loaded: %1 rows × 6 columns.").arg(app.state().src_df->row_count()));
    }
    // The preview's row labels, the header row marked.
    QStringList preview_rows() {
        // Without a preview grid the loop does not run and the list stays empty, which fails the
        // caller's comparison instead of crashing.
        auto* grid = find<QTableWidget>("loadPreview");
        QStringList out;
        for (int r = 0; grid && r < grid->rowCount(); ++r)
            out << grid->verticalHeaderItem(r)->text();
        return out;
    }
};

// Each format in a window of its own: a refused file leaves the table loaded before.
class TitleRows : public ReadChoiceWizard, public ::testing::WithParamInterface<const char*> {};

// Goes through refusal at row 1, acceptance at the suggested row 4, then a second refusal that
// must leave the accepted table in place.
TEST_P(TitleRows, AreLeftOutThroughTheSuggestedHeaderRow) {
    const QString file = sheets_file(GetParam());
    browse_to(file);
    QDialog* dialog = shown_dialog("headerWarningDialog");
    // The message has further lines; section('\n', 0, 0) keeps the first, so wording below it can
    // change without breaking this test.
    EXPECT_EQ(dialog->findChild<QLabel*>("headerWarningMessage")->text().section('\n', 0, 0),
              "5 of 6 columns have no recognisable name.");
    EXPECT_FALSE(app.state().src_df.has_value()) << "refused as before the choice";
    auto* use = dialog->findChild<QPushButton*>("headerWarningUseSuggested");
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->text(), "Use Row 4 as the Header");
    // The suggestion is not applied yet: while the dialog is open the mark stays on row 1, the row
    // that was refused.
    EXPECT_EQ(preview_rows(), (QStringList{"1 ▸ header", "2", "3", "4", "5", "6", "7"}));

    click_and_wait_closed(dialog, "headerWarningUseSuggested");
    // A closed dialog does not prove that the file has been read again, so wait for the table
    // itself before comparing it.
    ASSERT_TRUE(wait_until([&] { return app.state().src_df.has_value(); }));
    // The arguments are sheet name, header row counted from 1, and encoding.
    expect_loaded(file, testing::read_choices("", 4, ""));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(find<QSpinBox>("headerRowChoice")->value(), 4);
    EXPECT_EQ(preview_rows(), (QStringList{"1", "2", "3", "4 ▸ header", "5", "6", "7"}));
    auto* grid = find<QTableWidget>("loadPreview");
    // Grid indexes count from 0, so item(3, 4) is the fifth cell of file row 4, the new header.
    // Item (4, 4), one row below, is data and must not be bold.
    EXPECT_EQ(grid->item(3, 4)->text(), "Serial No");
    EXPECT_TRUE(grid->item(3, 4)->font().bold());
    EXPECT_FALSE(grid->item(4, 4)->font().bold());
    // Rows above the header are skipped by the load but stay in the preview, so the user can still
    // see what was left out.
    EXPECT_EQ(grid->item(0, 0)->text(), "报表导出人：张三");

    // Back to row 1 by hand: refused again, and the accepted table stays.
    find<QSpinBox>("headerRowChoice")->setValue(1);
    // Changing the spin box alone triggers the new read. This time the dialog is closed without
    // taking its suggestion.
    QDialog* again = shown_dialog("headerWarningDialog");
    click_and_wait_closed(again, "headerWarningClose");
    // A refused choice must not reach the stored choices: they still name header row 4, although
    // the spin box was set to 1.
    expect_loaded(file, testing::read_choices("", 4, ""));
}

INSTANTIATE_TEST_SUITE_P(Formats, TitleRows, ::testing::Values("title_rows.xlsx", "title_rows.csv"),
                         [](const auto& info) {
                             // GoogleTest allows letters, digits and underscores in these names,
                             // so the file name with its dot cannot be used. The conversion to
                             // std::string makes == compare text rather than two char pointers.
                             return std::string(info.param) == "title_rows.xlsx" ? "Xlsx" : "Csv";
                         });

TEST_F(ReadChoiceWizard, AWorkbookOpensOnTheSheetThatHoldsTheTableNotOnItsCover) {
    const QString file = sheets_file("cover_chart_register.xlsx");
    browse_to(file);
    EXPECT_TRUE(dialogs.shown.empty()) << "the cover was read";
    // The sheet is recorded by name although the user chose nothing, so a later read with the same
    // choices opens the same sheet.
    expect_loaded(file, testing::read_choices("Register", 1, ""));

    auto* sheets = find<QComboBox>("sheetChoice");
    ASSERT_NE(sheets, nullptr);
    QStringList items;
    for (int i = 0; i < sheets->count(); ++i) items << sheets->itemText(i);
    // The chart and the hidden sheet are listed too, each marked as such, rather than left out.
    EXPECT_EQ(items, (QStringList{"Cover  (2 rows × 1 column)", "Chart  (chart)",
                                  "Register  (3 rows × 6 columns)",
                                  "Lists  (hidden)  (1 row × 1 column)"}));
    // The item text carries the size and marks; the item data holds the bare sheet name, which is
    // what the choices store.
    EXPECT_EQ(sheets->currentData().toString(), "Register");
    EXPECT_EQ(find<QLabel>("sheetProposal")->text(),
              "Sheet 'Register' proposed: it holds the table (3 rows × 6 columns; its header "
              "names 6 fields).");
    EXPECT_EQ(find<QLabel>("readChoiceCaption")->text(), "Read from cover_chart_register.xlsx:");

    // The cover can still be chosen, and is refused as a table; the
    // register stays loaded.
    emit sheets->activated(0);
    // Emitting activated stands in for the user's pick but does not move the drop-down's own
    // index. That "Cover" is current further down is therefore the work of the program's handler.
    ASSERT_TRUE(wait_until([&] { return !dialogs.shown.empty(); }));
    finish_work();
    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownBox>{
                  {"error", "Invalid File", "File appears empty or has too few columns."}}));
    EXPECT_EQ(find<QComboBox>("sheetChoice")->currentData().toString(), "Cover");
    // After a refusal the two differ on purpose: the drop-down shows the sheet last picked, the
    // stored choices the sheet that is loaded.
    EXPECT_EQ(app.state().choices.read, testing::read_choices("Register", 1, ""));

    // The wizard goes on with the register: its facility column is found.
    click_next();
    EXPECT_EQ(app.current_page(), 2);
    EXPECT_EQ(app.state().choices.fac_col, "Plant");
}

TEST_F(ReadChoiceWizard, ACsvFileThatIsNotUtf8GetsTheEncodingChoiceShowingTheLine) {
    const QString file = sheets_file("windows_1252.csv");
    browse_to(file);
    EXPECT_TRUE(dialogs.shown.empty()) << "no bare refusal";
    QDialog* dialog = shown_dialog("encodingDialog");
    auto* encodings = dialog->findChild<QComboBox*>("encodingChoice");
    auto* line = dialog->findChild<QLabel*>("encodingLine");
    EXPECT_EQ(encodings->currentText(), "Windows-1252");
    // The label gives the line number and the line decoded with the current encoding. The byte
    // 0xFC is ü in Windows-1252 and ь in Windows-1251, so the same bytes change their look as the
    // choice changes.
    EXPECT_EQ(line->text(), "1:  Inventarliste für Werk Süd,,,,,");
    encodings->setCurrentText("Windows-1251");
    EXPECT_EQ(line->text(), "1:  Inventarliste fьr Werk Sьd,,,,,");
    encodings->setCurrentText("Shift_JIS");
    // Bytes that do not decode give a message in place of the line, not a line with substitute
    // characters.
    EXPECT_EQ(line->text(), "Line 1 cannot be read as Shift_JIS.");
    encodings->setCurrentText("Windows-1252");
    EXPECT_EQ(dialog->findChild<QPushButton*>("encodingAccept")->text(), "Read as Windows-1252");

    click_and_wait_closed(dialog, "encodingAccept");
    // The title line above the header is next: the suggested row reads it.
    QDialog* header = shown_dialog("headerWarningDialog");
    EXPECT_EQ(header->findChild<QPushButton*>("headerWarningUseSuggested")->text(),
              "Use Row 3 as the Header");
    click_and_wait_closed(header, "headerWarningUseSuggested");
    ASSERT_TRUE(wait_until([&] { return app.state().src_df.has_value(); }));
    // Both answers must survive together: the read with header row 3 keeps the encoding chosen one
    // dialog earlier.
    expect_loaded(file, testing::read_choices("", 3, "Windows-1252"));
    EXPECT_EQ(find<QComboBox>("readEncodingChoice")->currentText(), "Windows-1252");
    EXPECT_EQ(app.state().src_headers.at(1), "Bezeichnung");
}

TEST_F(ReadChoiceWizard, TheEncodingIsPickedAndCancellingLoadsNothing) {
    const QString file = sheets_file("windows_1251.csv");
    browse_to(file);
    // Cancelling is no error: no message box appears and the path entry is empty afterwards.
    click_and_wait_closed(shown_dialog("encodingDialog"), "encodingCancel");
    EXPECT_FALSE(app.state().src_df.has_value());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(path_entry(), "");

    // The cancelled attempt is not remembered, so the same file asks for its encoding again.
    browse_to(file);
    QDialog* dialog = shown_dialog("encodingDialog");
    dialog->findChild<QComboBox*>("encodingChoice")->setCurrentText("Windows-1251");
    EXPECT_EQ(dialog->findChild<QLabel*>("encodingLine")->text(),
              "1:  Площадка,Позиция,Изготовитель,Модель,Серийный номер,Кол-во");
    click_and_wait_closed(dialog, "encodingAccept");
    ASSERT_TRUE(wait_until([&] { return app.state().src_df.has_value(); }));
    expect_loaded(file, testing::read_choices("", 1, "Windows-1251"));
}

TEST_F(ReadChoiceWizard, TheEncodingChangesWhileThePreviewShowsAndTheFileIsReadAgain) {
    const QString file = sheets_file("windows_1251.csv");
    browse_to(file);
    QDialog* dialog = shown_dialog("encodingDialog");
    // A wrong pick on purpose: the Cyrillic bytes decode as other letters without an error, so the
    // file loads with garbled headers.
    dialog->findChild<QComboBox*>("encodingChoice")->setCurrentText("Windows-1252");
    click_and_wait_closed(dialog, "encodingAccept");
    ASSERT_TRUE(wait_until([&] { return app.state().src_df.has_value(); }));
    // If the header were already right, the wait further down would pass at once and prove
    // nothing.
    ASSERT_NE(app.state().src_headers.at(0), "Площадка");

    // Only encodings the program reads are offered, UTF-8 first.
    auto* encodings = find<QComboBox>("readEncodingChoice");
    QStringList offered;
    for (int i = 0; i < encodings->count(); ++i) offered << encodings->itemText(i);
    EXPECT_EQ(offered, (QStringList{"UTF-8", "Windows-1252", "Windows-1250", "Windows-1251",
                                    "ISO-8859-15", "Shift_JIS", "GB18030"}));
    emit encodings->activated(encodings->findText("Windows-1251"));
    // A table is already loaded, so waiting for src_df would return immediately. The first header
    // shows that the new read has arrived; the empty check guards at(0) meanwhile.
    ASSERT_TRUE(wait_until([&] {
        return !app.state().src_headers.empty() && app.state().src_headers.at(0) == "Площадка";
    }));
    expect_loaded(file, testing::read_choices("", 1, "Windows-1251"));
    EXPECT_EQ(find<QComboBox>("readEncodingChoice")->currentText(), "Windows-1251");
}

TEST_F(ReadChoiceWizard, AFileWithOneSheetAndAUtf8CsvShowNoSheetList) {
    browse_to(write_file("plain.csv", "Plant,Tag\nP1,T1\n"));
    ASSERT_TRUE(app.state().src_df.has_value());
    // Without a sheet, header or encoding decision the stored choices equal a default-constructed
    // ReadChoices.
    EXPECT_EQ(app.state().choices.read, ReadChoices{});
    EXPECT_EQ(app.findChild<QComboBox*>("sheetChoice"), nullptr);
    EXPECT_EQ(find<QComboBox>("readEncodingChoice")->currentText(), "UTF-8");
    EXPECT_EQ(preview_rows(), (QStringList{"1 ▸ header", "2"}));
}

}  // namespace
}  // namespace kestrune
