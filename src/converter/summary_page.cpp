// Step 4: the per-facility summary, the output path and the export.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "conversion/facility_stats.hpp"
#include "conversion/messages.hpp"
#include "converter/file_path.hpp"
#include "converter/output_location.hpp"
#include "converter/palette.hpp"
#include "converter/profile_session.hpp"
#include "converter/qt_text.hpp"
#include "converter/scroll_canvas.hpp"
#include "converter/summary_page.hpp"
#include "converter/ui_style.hpp"
#include "text/number_text.hpp"
#include "workbook/inventory_writer.hpp"

namespace kestrune {

namespace {

// Shows the finished conversion as a table with its warnings and an output path, then writes it to
// a workbook. The page builds no figures itself: it needs a conversion in the wizard state before
// it is constructed, and the export writes that same one. Exporting checks the path and asks about
// replacing a file on the window's thread, hands the writing to the background work, and comes
// back either to restore the button or to report success. The path confirmed for replacing is
// shared through the wizard state, so the save dialog, the question and a finished export agree on
// what has been answered.
constexpr const char* DESCRIPTION =
    "Review before exporting. This summary will also be saved as a second "
    "sheet in the output file for your records.";

// Used both for the path first proposed and for the name suggested in the save dialog.
constexpr const char* OUTPUT_NAME = "inventory_master.xlsx";

// Facility rows in view at once: more scroll inside the table, so that a
// register of many plants leaves the warnings, the path and Export in reach.
constexpr int FACILITY_ROWS_SHOWN = 10;

// One line of the summary table: a label per column, of the column's width,
// inner space 6 across and `inner_v` down.
QFrame* table_line(QWidget* parent, const SummaryLine& texts, const QFont& font, const QColor& fg,
                   const QColor& bg, int inner_v) {
    QFrame* row = ui::frame(parent, bg);
    auto* line = ui::row_layout(row);
    // Texts and columns are paired by index. Titles, facility rows and the total are separate
    // frames, and they line up because they take the same widths from SUMMARY_COLUMNS.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        QLabel* cell = ui::label(row, to_qstring(texts[i]), font, fg, bg);
        ui::set_label_box(cell, SUMMARY_COLUMNS[i].chars, 6, inner_v);
        line->addWidget(cell);
    }
    // Spare width goes to the right of the last cell; without it the cells would be stretched and
    // the lines could fall out of step.
    line->addStretch(1);
    return row;
}

// A warning line below the table, `above` pixels under what comes before it.
void add_warning(QVBoxLayout* column, QWidget* page, const char* name, const QString& text,
                 int above) {
    QLabel* warning = ui::label(page, text, ui::arial(8, true), QColor(palette::AMBER_FG),
                                QColor(palette::PAGE_BG));
    warning->setObjectName(QString::fromLatin1(name));
    ui::stack(column, warning, ui::space_v(above, 0));
}

}  // namespace

QString SummaryPage::status_text() { return QStringLiteral("Review the summary then export."); }

// The same text is put back by export_workbook after a cancelled or failed export; the two have to
// change together.
QString SummaryPage::next_label() { return QStringLiteral("Export →"); }

// Builds the page from top to bottom, so the order of the calls is the order on the screen.
SummaryPage::SummaryPage(QWidget* content, WizardContext& ctx) : WizardPage(content, ctx, 30, 18) {
    // Checked before the first use: the summary below is a reference into the conversion.
    if (!state_._conversion) throw std::logic_error("the summary shows a conversion built first");
    const ConversionSummary& summary = state_._conversion->summary;
    add_title(QStringLiteral("Conversion Summary"), QString::fromUtf8(DESCRIPTION), 12);
    QVBoxLayout* column = this->column();
    QWidget* page = this;
    _build_summary_table(summary);

    // Each warning is optional and takes no room when the conversion has none.
    if (summary.unmapped_warning)
        add_warning(column, page, "unmappedWarning", to_qstring(*summary.unmapped_warning), 8);
    if (summary.duplicate_warning)
        add_warning(column, page, "duplicateWarning", to_qstring(*summary.duplicate_warning), 2);
    ui::stack(column, ui::rule(page, QColor(palette::DIVIDER), 1), ui::space_v(12, 8),
              ui::Place::fill);

    _build_output_row();
    ui::stack(column,
              ui::grey_text(page,
                            QStringLiteral("Output includes two sheets: 'Inventory' (ready for the "
                                           "screening engine) and 'Conversion Summary'."),
                            8),
              ui::space_v(4, 0));
    _build_review_row(summary);
    _build_save_profile_button();
    column->addStretch(1);
}

// The titles and the total stand outside the scrolling canvas, so they stay in view while the
// facility rows move between them.
void SummaryPage::_build_summary_table(const ConversionSummary& summary) {
    QVBoxLayout* column = this->column();
    QWidget* page = this;
    const QColor band(palette::BRAND_DARK);
    SummaryLine titles;
    for (std::size_t i = 0; i < titles.size(); ++i) titles[i] = SUMMARY_COLUMNS[i].title;
    ui::stack(column, table_line(page, titles, ui::arial(9, true), QColor(palette::WHITE), band, 5),
              {}, ui::Place::fill);

    QFrame* table = ui::frame(page, QColor(palette::PAGE_BG), true);
    table->setObjectName(QStringLiteral("summaryTable"));
    auto* table_column = ui::column_layout(table);
    table_column->setContentsMargins(1, 1, 1, 1);  // inside the border
    // No height is requested here, because it follows from the rows and is fixed once they have
    // been measured.
    auto* canvas = new ScrollCanvas(std::nullopt, table);
    canvas->setObjectName(QStringLiteral("summaryRows"));
    canvas->setFrameShape(QFrame::NoFrame);
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the rows grow to the full width of the view, so their stripes reach its edge.
    canvas->setWidgetResizable(true);
    QFrame* rows = ui::frame(canvas->viewport(), QColor(palette::PAGE_BG));
    auto* table_rows = ui::column_layout(rows);
    // Becomes the height of the tallest row: rows of 24, 24 and 31 pixels give 31.
    int row_height = 0;
    for (std::size_t i = 0; i < summary.facilities.size(); ++i) {
        const FacilitySummary& f = summary.facilities[i];
        // Rows alternate between two backgrounds, starting with white. The status label is given
        // the same colour again below, since it is recoloured on its own.
        const QColor bg(i % 2 == 0 ? palette::WHITE : palette::LIGHT_BG);
        QFrame* row = table_line(table, summary_line(summary, f), ui::arial(9),
                                 QColor(palette::TEXT_DARK), bg, 5);
        row->setObjectName(QStringLiteral("summaryRow"));
        // Item 5 is the sixth column, the status. This relies on table_line adding one label per
        // column, in order and with nothing before them; a column put in ahead of it in
        // SUMMARY_COLUMNS means changing this number.
        auto* status = static_cast<QLabel*>(row->layout()->itemAt(5)->widget());
        status->setFont(ui::arial(9, true));
        ui::set_colours(status, QColor(f.ready ? palette::GREEN_FG : palette::AMBER_FG), bg);
        ui::stack(table_rows, row, {}, ui::Place::fill);
        row_height = std::max(row_height, row->sizeHint().height());
    }
    canvas->setWidget(rows);
    // Three facilities give a view of three rows, 25 give a view of ten that scrolls, and none
    // give a height of 0.
    const int shown = std::min(static_cast<int>(summary.facilities.size()), FACILITY_ROWS_SHOWN);
    canvas->setFixedHeight(shown * row_height);
    // As wide as the rows: a narrow window scrolls the page, not the columns away.
    const bool scrolls = static_cast<int>(summary.facilities.size()) > shown;
    // The horizontal bar is off, so the view must be wide enough for the columns. The vertical bar
    // takes its width from the view, and it is added just when there are more rows than are shown:
    // 25 against 10, but not 8 against 8.
    canvas->setMinimumWidth(rows->minimumSizeHint().width() +
                            (scrolls ? canvas->verticalScrollBar()->sizeHint().width() : 0));
    table_column->addWidget(canvas);
    QFrame* total = table_line(table, total_line(summary), ui::arial(9, true), band,
                               QColor(palette::LIGHT_BG), 4);
    total->setObjectName(QStringLiteral("summaryTotalRow"));
    ui::stack(table_column, total, {}, ui::Place::fill);
    ui::stack(column, table, {}, ui::Place::fill);
}

// Builds the "Save As" line. The entry is bound to the wizard's path variable, which
// export_workbook reads, so a typed path and one chosen in the dialog arrive the same way.
void SummaryPage::_build_output_row() {
    QWidget* page = this;
    BoundText& out_path_var = state_.out_path_var;
    // A path is proposed just when there is none yet; one typed or chosen earlier is kept when the
    // page is built again.
    if (out_path_var.value().isEmpty()) {
        out_path_var.set(
            QDir::toNativeSeparators(QDir(default_save_folder()).filePath(OUTPUT_NAME)));
    }
    const QColor page_bg(palette::PAGE_BG);
    const QColor text_dark(palette::TEXT_DARK);
    QFrame* out_row = ui::frame(page, page_bg);
    auto* out_line = ui::row_layout(out_row);
    ui::line_up(
        out_line,
        ui::label(out_row, QStringLiteral("Save As:"), ui::arial(9, true), text_dark, page_bg),
        {0, 10, 0, 0});
    QLineEdit* path_entry = ui::entry(out_row, ui::arial(9), {55, 4, QColor()});
    path_entry->setObjectName(QStringLiteral("outputPathEntry"));
    path_entry->setAccessibleName(QStringLiteral("Save as"));
    out_path_var.bind(path_entry);
    ui::line_up(out_line, path_entry, {0, 10, 0, 0});
    QPushButton* change = ui::flat_button(out_row, QStringLiteral("Change…"), ui::arial(8),
                                          {text_dark, QColor(palette::BUTTON_GREY), 10, 4}, true);
    change->setObjectName(QStringLiteral("changeButton"));
    ui::keyboard(change, QStringLiteral("Change the output file"),
                 QKeySequence(Qt::ALT | Qt::Key_C));
    ui::on_click(change, [this] { _choose_output(); });
    ui::line_up(out_line, change);
    out_line->addStretch(1);
    ui::stack(column(), out_row, {}, ui::Place::fill);
}

// The folder of the last save comes first, then the register's own folder, and the home folder
// when no register path is set.
QString SummaryPage::_dialog_folder() const {
    if (!ctx_.folders.save.isEmpty()) return ctx_.folders.save;
    const QString source = state_.src_file_path.value();
    return source.isEmpty() ? QDir::homePath() : QFileInfo(source).absolutePath();
}

void SummaryPage::_choose_output() {
    SaveFileRequest req;
    req.title = QStringLiteral("Save inventory_master as…");
    req.default_suffix = QStringLiteral("xlsx");
    req.filter = QStringLiteral("Excel Workbook (*.xlsx)");
    // The workbook's dialog starts in the home folder until something was
    // saved; the side files' dialogs start beside the register.
    const QString folder = ctx_.folders.save.isEmpty() ? QDir::homePath() : ctx_.folders.save;
    // Suggests the standard name in that folder, not whatever has been typed in the entry.
    req.initial_path = QDir(folder).filePath(OUTPUT_NAME);
    // Without a chosen file, both the path and the earlier confirmation stay as they were.
    if (auto chosen = ctx_.dialogs.save_file(&ctx_.window, req)) {
        state_.out_path_var.set(*chosen);
        // The save dialog has asked about replacing it already.
        state_._confirmed_output = QFileInfo(*chosen).absoluteFilePath();
    }
}

// Shows the state of the export on the wizard's shared Next button: grey and disabled while
// writing, green when done, and back to its accent colour after a failure or a cancel.
void SummaryPage::_set_export_button(const QString& text, const QColor& face, bool enabled) {
    QPushButton& btn_next = ctx_.btn_next;
    btn_next.setEnabled(enabled);
    btn_next.setText(text);
    ui::set_button_colours(&btn_next, QColor(palette::WHITE), face);
}

// Checks the path, settles the question of replacing a file, then starts the writing and returns.
// Until the work has started nothing has changed, so the early returns have nothing to undo.
void SummaryPage::export_workbook() {
    const auto back_to_entry = [this] { focus_on("outputPathEntry"); };
    // Trimmed first, so a path of spaces alone counts as no path.
    const QString typed = to_qstring(trimmed_utf8(state_.out_path_var.value()));
    if (typed.isEmpty()) {
        ctx_.dialogs.warning(&ctx_.window, QStringLiteral("No Path"),
                             to_qstring(SAVE_LOCATION_MISSING));
        back_to_entry();
        return;
    }
    // Resolved with the register's path at hand. This one result is what is asked about, written
    // and reported, so the three cannot differ.
    const QString shown_path = resolve_output_path(typed, state_.src_file_path.value());
    const QFileInfo target(shown_path);
    // Asks when the file exists, unless this very path was confirmed before. Exporting twice to
    // the same file asks at most once, since a finished export records its path; loading a
    // register clears the record and brings the question back.
    if (target.exists() && target.absoluteFilePath() != state_._confirmed_output) {
        const QString question =
            QStringLiteral("\"%1\" already exists in %2.\n\nReplace it?")
                .arg(target.fileName(), QDir::toNativeSeparators(target.absolutePath()));
        if (!ctx_.dialogs.ask_yes_no(&ctx_.window, QStringLiteral("Replace File?"), question)) {
            back_to_entry();
            return;
        }
    }

    // The profile is saved with the workbook: neither waits on the window.
    auto profile_error = std::make_shared<std::optional<QString>>();
    // The conversion shown is the one written: both sheets from its figures.
    const auto write = [conversion = state_._conversion, path = to_utf8(shown_path),
                        source = file_system_path(state_.src_file_path.value()),
                        save_profile = ctx_.profiles.saving(state_),
                        profile_error](WorkProgress& progress) {
        // The workbook comes first: if writing it throws, the profile is not saved. `save_profile`
        // was obtained on the window's thread when this lambda was made, and just its call happens
        // here. Its result goes into the shared holder, which the report reads after the work has
        // ended.
        write_inventory_master(path, *conversion, source, &progress);
        *profile_error = save_profile();
    };
    const auto report = [page = QPointer<SummaryPage>(this), shown_path,
                         profile_error](const WorkOutcome& outcome) {
        // The page may have been destroyed while the work ran; there is no button or entry left to
        // update then.
        if (!page) return;
        if (outcome.kind != WorkOutcome::Kind::done) {
            // Needed after a cancel as well as a failure: the button was disabled at the start,
            // and without this the user could not try again.
            page->_set_export_button(QStringLiteral("Export →"), QColor(palette::BRAND_ACCENT),
                                     true);
            // A cancel was the user's own wish, so it gets a status line and no error dialog.
            if (outcome.kind == WorkOutcome::Kind::cancelled) {
                page->ctx_.status_var.set(QStringLiteral("Export cancelled; no file was changed."));
                return;
            }
            page->ctx_.dialogs.error(&page->ctx_.window, QStringLiteral("Export Failed"),
                                     to_qstring(SAVE_FAILURE_PREFIX) + outcome.error);
            page->focus_on("outputPathEntry");
            return;
        }
        page->_export_done(shown_path, *profile_error);
    };
    // The work can decline to start; the button then keeps its text and stays usable, as no report
    // would come to restore it.
    if (!ctx_.work.start(QStringLiteral("Writing"), write, report)) return;
    // Set after the start has succeeded. This relies on the report arriving after this method has
    // gone on; a report made within start would have its button text overwritten here.
    _set_export_button(QStringLiteral("Exporting…"), QColor(palette::EXPORTING_GREY), false);
}

// Finishes a successful export: records the path, turns the button green, then reports. The state
// is updated before the first dialog opens, so it is right whatever the user answers.
void SummaryPage::_export_done(const QString& shown_path,
                               const std::optional<QString>& profile_error) {
    // The file now exists because of this export; recording it in absolute form, as
    // export_workbook compares it, lets the next export to it go ahead without a question.
    state_._confirmed_output = QFileInfo(shown_path).absoluteFilePath();
    // Later save dialogs start in this folder.
    ctx_.folders.save = QFileInfo(shown_path).absolutePath();
    _set_export_button(QStringLiteral("Done  ✓"), QColor(palette::GREEN_FG), true);
    // The workbook is already written at this point, so a profile that could not be saved is a
    // warning and the export still counts as done.
    if (profile_error) {
        ctx_.dialogs.warning(&ctx_.window, QStringLiteral("Profile Not Saved"),
                             QStringLiteral("The workbook is saved, but this conversion could not "
                                            "be remembered for next time:\n") +
                                 *profile_error);
    }
    const std::size_t rows = state_._conversion->rows.size();
    const QString count = to_qstring(text::with_thousands(rows));
    const QString file_name = QFileInfo(shown_path).fileName();
    ctx_.status_var.set(to_qstring(exported_text(rows, to_utf8(file_name))));

    // The three values are filled in by one call, so a "%2" in a file name stays as it is and is
    // not replaced by the row count.
    const QString report =
        QStringLiteral(
            "%1 saved successfully.\n\nRows:    %2\nOutput:  %3\n\nOpen the output folder?")
            .arg(file_name, count, shown_path);
    if (!ctx_.dialogs.ask_yes_no(&ctx_.window, QStringLiteral("Export Complete"), report)) return;
    // Failing to open the folder does not undo the export, so the status line says where the file
    // is instead of showing an error.
    if (!ctx_.dialogs.open_folder(QFileInfo(shown_path).absolutePath())) {
        ctx_.status_var.set(
            QStringLiteral("The file is saved at %1; the output folder could not be "
                           "opened.")
                .arg(shown_path));
    }
}

}  // namespace kestrune
