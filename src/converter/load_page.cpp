// Step 1: choosing and reading the source file.
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "conversion/load_checks.hpp"
#include "conversion/loader.hpp"
#include "converter/load_page.hpp"
#include "converter/palette.hpp"
#include "converter/profile_session.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "matching/matcher.hpp"
#include "text/number_text.hpp"

namespace kestrune {

namespace {

constexpr const char* DESCRIPTION =
    "Select an Excel or CSV export from SAP, Maximo, or any plant register "
    "system.";

constexpr std::size_t PREVIEW_COLUMNS = 8;

// Every kind of file the readers take, then anything at all.
constexpr const char* READABLE_FILES =
    "Excel / CSV (*.xlsx *.xlsm *.xlsb *.xls *.ods *.xml *.csv *.txt *.htm *.html)";
constexpr const char* ALL_FILES = "All files (*)";

}  // namespace

QString LoadPage::status_text() { return QStringLiteral("Load a spreadsheet to begin."); }

// Builds the step from top to bottom: path row, info panel, warning line, profile bar, read
// choices and notes. The page can be built when a register is already loaded, so it fills itself
// from state_ rather than starting out empty.
LoadPage::LoadPage(QWidget* content, WizardContext& ctx) : WizardPage(content, ctx, 44, 32) {
    add_title(QStringLiteral("Load Source Spreadsheet"), QString::fromUtf8(DESCRIPTION), 18);
    const QColor page_bg(palette::PAGE_BG);
    const QColor grey(palette::TEXT_GREY);
    QVBoxLayout* column = this->column();
    QWidget* page = this;
    QFrame* path_row = ui::frame(page, page_bg);
    auto* path_line = ui::row_layout(path_row);
    QLineEdit* path_entry =
        ui::entry(path_row, ui::arial(9), {62, 5, QColor(palette::READ_ONLY_FACE)});
    path_entry->setObjectName(QStringLiteral("sourcePathEntry"));
    // The path can only change through a load, so the text shown cannot drift from the file that
    // was read by someone typing into it.
    path_entry->setReadOnly(true);
    path_entry->setAccessibleName(QStringLiteral("Source file"));
    state_.src_file_path.bind(path_entry);
    ui::line_up(path_line, path_entry, {0, 10, 0, 0});
    QPushButton* browse =
        ui::flat_button(path_row, QStringLiteral("Browse…"), ui::arial(9),
                        {QColor(palette::WHITE), QColor(palette::BRAND_MID), 16, 5}, true);
    browse->setObjectName(QStringLiteral("browseButton"));
    ui::keyboard(browse, QStringLiteral("Browse for the source file"),
                 QKeySequence(Qt::ALT | Qt::Key_R));
    // The explicit this-> is needed: the local button `browse` hides the method of the same name.
    ui::on_click(browse, [this] { this->browse(); });
    ui::line_up(path_line, browse);
    path_line->addStretch(1);
    ui::stack(column, path_row, {}, ui::Place::fill);

    const QColor panel_bg(palette::LIGHT_BG);
    load_info_frame = ui::frame(page, panel_bg, true);
    load_info_frame->setObjectName(QStringLiteral("loadInfoFrame"));
    auto* info_line = ui::row_layout(load_info_frame);
    load_info_lbl = ui::label(load_info_frame, QStringLiteral("  No file loaded."), ui::arial(9),
                              grey, panel_bg);
    load_info_lbl->setObjectName(QStringLiteral("loadInfoLabel"));
    load_info_lbl->setContentsMargins(14, 12, 14, 12);
    load_info_lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info_line->addWidget(load_info_lbl);
    info_line->addStretch(1);
    ui::stack(column, load_info_frame, ui::space_v(18, 18), ui::Place::fill);
    // What the reader noticed in an accepted file without refusing it, such
    // as a header split by another separator than the rows below it.
    load_warning_lbl = ui::label(page, QString(), ui::arial(9), QColor(palette::AMBER_FG),
                                 QColor(palette::AMBER_BG));
    load_warning_lbl->setObjectName(QStringLiteral("loadWarningLabel"));
    load_warning_lbl->setWordWrap(true);
    load_warning_lbl->setContentsMargins(14, 8, 14, 8);
    load_warning_lbl->hide();
    ui::stack(column, load_warning_lbl, {}, ui::Place::fill);
    // Must come after both labels are made, because the refresh writes to the warning label
    // without checking it for null.
    if (state_.src_df) _refresh_load_info();
    _build_profile_bar();
    _build_read_choices();

    QFrame* notes = ui::frame(page, page_bg);
    auto* note_column = ui::column_layout(notes);
    for (const char* note : {"✓  Supports .xlsx, .xls, .csv formats",
                             "✓  All processing is 100% local — no data leaves this machine",
                             "✓  Irrelevant columns are automatically discarded",
                             "✓  You can review and adjust every mapping before export"}) {
        ui::stack(note_column, ui::grey_text(notes, QString::fromUtf8(note), 8), ui::space_v(1, 1));
    }
    ui::stack(column, notes, ui::space_v(4, 4));
    column->addStretch(1);
}

// Rewrites the info panel and the warning line from the table in state_. Without a table it
// returns early and leaves the labels as they are.
void LoadPage::_refresh_load_info() {
    if (!state_.src_df || !load_info_lbl) return;
    const SourceTable& table = *state_.src_df;
    QStringList preview;
    for (std::size_t i = 0; i < table.column_count() && i < PREVIEW_COLUMNS; ++i) {
        preview << to_qstring(table.columns()[i]);
    }
    QString preview_text = preview.join(QStringLiteral(", "));
    // With 11 columns the first 8 names are listed, followed by "…(+3 more)"; with exactly 8
    // nothing is added.
    if (table.column_count() > PREVIEW_COLUMNS) {
        preview_text += QStringLiteral("  …(+%1 more)").arg(table.column_count() - PREVIEW_COLUMNS);
    }
    ui::set_colours(load_info_lbl, QColor(palette::TEXT_DARK), QColor(palette::LIGHT_BG));
    // Each arg() fills the lowest place marker left, so the order of the calls matters. The column
    // names go in last: a name that itself contains "%1" is then shown as it is, not replaced by a
    // later value.
    load_info_lbl->setText(QStringLiteral("  Rows: %1     Columns: %2\n\n  Detected columns:\n  %3")
                               .arg(to_qstring(text::with_thousands(table.row_count())))
                               .arg(table.column_count())
                               .arg(preview_text));
    QStringList warnings;
    for (const std::string& warning : table.warnings())
        warnings << QStringLiteral("⚠  ") + to_qstring(warning);
    // Set even when there are no warnings, so that the text of a table loaded earlier does not
    // linger in the hidden label.
    load_warning_lbl->setText(warnings.join(QLatin1Char('\n')));
    load_warning_lbl->setVisible(!warnings.isEmpty());
}

void LoadPage::browse() {
    const std::optional<QString> path = ctx_.dialogs.open_file(
        &ctx_.window, {QStringLiteral("Select source spreadsheet"),
                       {QString::fromLatin1(READABLE_FILES), QString::fromLatin1(ALL_FILES)},
                       ctx_.folders.open});
    // A cancelled dialog ends here and leaves the loaded register untouched; an empty path is
    // treated the same as no path.
    if (!path || path->isEmpty()) return;
    load_file(*path);
}

// Fresh default choices, so a sheet, header row or encoding picked for an earlier file does not
// carry over to this one.
void LoadPage::load_file(const QString& path) { load(path, ReadChoices{}); }

// Returns false, with a warning, while no table is loaded. Otherwise it works out the proposals
// anew from the headers on each call, overwriting the column map and facility column already in
// the choices.
bool LoadPage::validate() {
    if (!state_.src_df) {
        ctx_.dialogs.warning(&ctx_.window, QStringLiteral("No File"),
                             QStringLiteral("Please load a spreadsheet first."));
        // This must stay the object name that the constructor gives the button.
        focus_on("browseButton");
        return false;
    }
    ConversionChoices& c = state_.choices;
    c.col_map = match_columns(state_.src_headers);
    FacilityMatch facility = detect_facility_col(state_.src_headers);
    c.fac_col = std::move(facility.column);
    // Still valid after the move above, which takes only the column out of the match.
    c.fac_confidence = facility.confidence;
    // Runs after the matcher's proposals are stored, so that what a profile supplies is not
    // overwritten by them.
    ctx_.profiles.take_choices(state_);
    return true;
}

// Shows the dialog for a file whose header row has too many unnamed columns. It offers a second
// reading when the reader suggested another header row, and otherwise only a button to close. The
// method returns as soon as the dialog is up, without waiting for an answer.
void LoadPage::_show_header_warning(std::size_t unnamed_count, std::size_t total_cols) {
    QWidget& window = ctx_.window;
    const HeaderCheck header{unnamed_count, total_cols, false};
    const QColor face(palette::ALARM_FACE);
    auto* dialog = new QDialog(&window);
    dialog->setObjectName(QStringLiteral("headerWarningDialog"));
    // Nothing keeps a pointer to the dialog after this method returns, so it has to delete itself
    // when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("⚠ Header Problem Detected"));
    dialog->setFixedSize(520, 400);
    ui::set_colours(dialog, QColor(palette::ALARM_TEXT), face);
    // Set before show(), because a change of modality has no effect on a window that is already
    // visible.
    dialog->setWindowModality(Qt::ApplicationModal);

    auto* column = ui::column_layout(dialog);
    ui::stack(
        column,
        ui::label(dialog, QStringLiteral("⚠"), ui::arial(42), QColor(palette::ALARM_SIGN), face),
        ui::space_v(24, 4), ui::Place::centre);
    ui::stack(column,
              ui::label(dialog, to_qstring(HEADER_PROBLEM_HEADING), ui::arial(13, true),
                        QColor(palette::ALARM_TITLE), face),
              {}, ui::Place::centre);
    ui::stack(column, ui::rule(dialog, QColor(palette::ALARM_RULE), 2), {32, 32, 10, 10},
              ui::Place::fill);

    QLabel* message = ui::label(dialog, to_qstring(header_problem_message(header)), ui::arial(10),
                                QColor(palette::ALARM_TEXT), face);
    message->setObjectName(QStringLiteral("headerWarningMessage"));
    message->setAlignment(Qt::AlignHCenter);
    message->setWordWrap(true);
    message->setFixedWidth(440);
    ui::stack(column, message, ui::space(32, 0), ui::Place::centre);

    ui::stack(column, ui::rule(dialog, QColor(palette::ALARM_DIVIDER), 1), {32, 32, 10, 0},
              ui::Place::fill);
    QLabel* how_to = ui::label(dialog, to_qstring(HEADER_PROBLEM_HOW_TO), ui::arial(9),
                               QColor(palette::ALARM_HOW_TO), face);
    how_to->setObjectName(QStringLiteral("headerWarningHowTo"));
    how_to->setAlignment(Qt::AlignHCenter);
    ui::stack(column, how_to, ui::space_v(8, 0), ui::Place::centre);

    QFrame* buttons = ui::frame(dialog, face);
    auto* button_row = ui::row_layout(buttons);
    const std::optional<TriedSource>& tried = state_._tried;
    const std::optional<std::size_t> suggested = tried ? tried->suggested_header_row : std::nullopt;
    // The button appears only if it would change something: with row 1 tried and row 3 suggested
    // it reads "Use Row 3 as the Header", while a suggestion equal to the tried row would only
    // repeat the same reading.
    if (suggested && *suggested != tried->choices.header_row) {
        QPushButton* use = ui::flat_button(
            buttons, QStringLiteral("Use Row %1 as the Header").arg(*suggested),
            ui::arial(10, true), {QColor(palette::WHITE), QColor(palette::BRAND_MID), 20, 8}, true);
        use->setObjectName(QStringLiteral("headerWarningUseSuggested"));
        // The dialog outlives no page: it is modal over step 1.
        ui::on_click(use, [this, dialog, row = *suggested, path = tried->path,
                           choices = tried->choices]() mutable {
            // Closing only schedules the deletion for the event loop, so this handler can still
            // finish and start the load.
            dialog->close();
            choices.header_row = row;
            load(path, choices);
        });
        ui::line_up(button_row, use, {0, 10, 0, 0});
    }
    QPushButton* close = ui::flat_button(
        buttons, QStringLiteral("Close — Fix Spreadsheet First"), ui::arial(10, true),
        {QColor(palette::WHITE), QColor(palette::ALARM_BUTTON), 20, 8}, true);
    close->setObjectName(QStringLiteral("headerWarningClose"));
    ui::on_click(close, [dialog] { dialog->close(); });
    ui::line_up(button_row, close);
    ui::stack(column, buttons, ui::space_v(18, 18), ui::Place::centre);
    column->addStretch(1);

    // Centre over the main window once its own layout is settled; the
    // position is not kept inside the screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // 260 and 200 are half of the fixed 520 by 400 size and must change with it. For a main window
    // at x 100 and 1200 wide, the dialog's left edge is at 100 + 600 - 260 = 440.
    dialog->move(window.x() + window.width() / 2 - 260, window.y() + window.height() / 2 - 200);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace kestrune
