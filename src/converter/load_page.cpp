// Step 1: choosing and reading the source file.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <exception>

#include "conversion/loader.hpp"
#include "converter/converter_app.hpp"
#include "converter/palette.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"

namespace kestrune {

namespace {

constexpr std::size_t PREVIEW_COLUMNS = 8;

// 1234567 -> "1,234,567".
QString grouped(std::size_t n) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(static_cast<qulonglong>(n));
}

// The wait cursor while a file is read; gone before any box is shown.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { end(); }
    void end() {
        if (active_) QApplication::restoreOverrideCursor();
        active_ = false;
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    bool active_ = true;
};

}  // namespace

void ConverterApp::_show_load_page() {
    _clear();
    _set_step(1);
    status_var.set(QStringLiteral("Load a spreadsheet to begin."));

    const QColor page_bg(palette::PAGE_BG);
    const QColor grey(palette::TEXT_GREY);
    QFrame* page = ui::page_frame(content, ui::space(44, 32));
    auto* column = static_cast<QVBoxLayout*>(page->layout());

    ui::stack(column, ui::label(page, QStringLiteral("Load Source Spreadsheet"),
                                ui::arial(13, true), QColor(palette::BRAND_DARK), page_bg));
    ui::stack(column,
              ui::label(page,
                        QStringLiteral("Select an Excel or CSV export from SAP, Maximo, or any "
                                       "plant register system."),
                        ui::arial(9), grey, page_bg),
              ui::space_v(3, 18));

    QFrame* path_row = ui::frame(page, page_bg);
    auto* path_line = ui::row_layout(path_row);
    QLineEdit* path_entry =
        ui::entry(path_row, ui::arial(9), {62, 5, QColor(QStringLiteral("#f0f0f0"))});
    path_entry->setObjectName(QStringLiteral("sourcePathEntry"));
    path_entry->setReadOnly(true);
    src_file_path.bind(path_entry);
    ui::line_up(path_line, path_entry, {0, 10, 0, 0});
    QPushButton* browse =
        ui::flat_button(path_row, QStringLiteral("Browse…"), ui::arial(9),
                        {QColor(palette::WHITE), QColor(palette::BRAND_MID), 16, 5}, true);
    browse->setObjectName(QStringLiteral("browseButton"));
    ui::on_click(browse, [this] { _browse(); });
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
    if (src_df) _refresh_load_info();

    QFrame* notes = ui::frame(page, page_bg);
    auto* note_column = ui::column_layout(notes);
    for (const char* note : {"✓  Supports .xlsx, .xls, .csv formats",
                             "✓  All processing is 100% local — no data leaves this machine",
                             "✓  Irrelevant columns are automatically discarded",
                             "✓  You can review and adjust every mapping before export"}) {
        ui::stack(note_column,
                  ui::label(notes, QString::fromUtf8(note), ui::arial(8), grey, page_bg),
                  ui::space_v(1, 1));
    }
    ui::stack(column, notes, ui::space_v(4, 4));
    column->addStretch(1);
}

void ConverterApp::_refresh_load_info() {
    const SourceTable& table = *src_df;
    QStringList preview;
    for (std::size_t i = 0; i < table.column_count() && i < PREVIEW_COLUMNS; ++i) {
        preview << to_qstring(table.columns()[i]);
    }
    QString preview_text = preview.join(QStringLiteral(", "));
    if (table.column_count() > PREVIEW_COLUMNS) {
        preview_text += QStringLiteral("  …(+%1 more)").arg(table.column_count() - PREVIEW_COLUMNS);
    }
    ui::set_colours(load_info_lbl, QColor(palette::TEXT_DARK), QColor(palette::LIGHT_BG));
    load_info_lbl->setText(QStringLiteral("  Rows: %1     Columns: %2\n\n  Detected columns:\n  %3")
                               .arg(grouped(table.row_count()))
                               .arg(table.column_count())
                               .arg(preview_text));
}

void ConverterApp::_browse() {
    const std::optional<QString> path = dialogs().open_file(
        this,
        {QStringLiteral("Select source spreadsheet"),
         {QStringLiteral("Excel / CSV (*.xlsx *.xls *.csv)"), QStringLiteral("All files (*.*)")}});
    if (!path || path->isEmpty()) return;

    BusyCursor busy;
    SourceTable table;
    try {
        table = read_source_table(QFile::encodeName(*path).toStdString());
    } catch (const std::exception& e) {
        busy.end();
        dialogs().error(this, QStringLiteral("Load Error"),
                        QStringLiteral("Could not read file:\n") + QString::fromUtf8(e.what()));
        return;
    }
    const bool size_ok = check_table_size(table);
    const HeaderCheck header = check_header_row(table);
    busy.end();
    if (!size_ok) {
        dialogs().error(this, QStringLiteral("Invalid File"),
                        QStringLiteral("File appears empty or has too few columns."));
        return;
    }
    if (!header.accepted) {
        _show_header_warning(header.unnamed_count, header.total_cols);
        return;
    }

    src_file_path.set(*path);
    src_df = std::move(table);
    src_headers = src_df->columns();
    _refresh_load_info();
    status_var.set(QStringLiteral("Loaded: %1 rows × %2 columns.")
                       .arg(grouped(src_df->row_count()))
                       .arg(src_df->column_count()));
}

void ConverterApp::_show_header_warning(std::size_t unnamed_count, std::size_t total_cols) {
    const QColor face("#1a0000");
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("headerWarningDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("⚠ Header Problem Detected"));
    dialog->setFixedSize(520, 400);
    ui::set_colours(dialog, QColor("#ffcccc"), face);
    dialog->setWindowModality(Qt::ApplicationModal);

    auto* column = ui::column_layout(dialog);
    ui::stack(column,
              ui::label(dialog, QStringLiteral("⚠"), ui::arial(42), QColor("#ff4444"), face),
              ui::space_v(24, 4), ui::Place::centre);
    ui::stack(column,
              ui::label(dialog, QStringLiteral("HEADER ROW PROBLEM DETECTED"), ui::arial(13, true),
                        QColor("#ff6666"), face),
              {}, ui::Place::centre);
    ui::stack(column, ui::rule(dialog, QColor("#ff2222"), 2), {32, 32, 10, 10}, ui::Place::fill);

    QLabel* message =
        ui::label(dialog,
                  QStringLiteral("%1 of %2 columns have no recognisable name.\n\n"
                                 "This usually means your spreadsheet has merged or grouped\n"
                                 "headers across multiple rows. The converter requires a\n"
                                 "single header row in Row 1 with one clear name per column.\n\n"
                                 "Please fix your spreadsheet and try again.")
                      .arg(unnamed_count)
                      .arg(total_cols),
                  ui::arial(10), QColor("#ffcccc"), face);
    message->setObjectName(QStringLiteral("headerWarningMessage"));
    message->setAlignment(Qt::AlignHCenter);
    message->setWordWrap(true);
    message->setFixedWidth(440);
    ui::stack(column, message, ui::space(32, 0), ui::Place::centre);

    ui::stack(column, ui::rule(dialog, QColor("#3a0000"), 1), {32, 32, 10, 0}, ui::Place::fill);
    QLabel* how_to = ui::label(dialog,
                               QStringLiteral("How to fix:  Delete any merged/grouped header rows "
                                              "above your data.\nEnsure Row 1 contains your "
                                              "actual column names."),
                               ui::arial(9), QColor("#ff9999"), face);
    how_to->setObjectName(QStringLiteral("headerWarningHowTo"));
    how_to->setAlignment(Qt::AlignHCenter);
    ui::stack(column, how_to, ui::space_v(8, 0), ui::Place::centre);

    QPushButton* close = ui::flat_button(dialog, QStringLiteral("Close — Fix Spreadsheet First"),
                                         ui::arial(10, true),
                                         {QColor(palette::WHITE), QColor("#cc0000"), 20, 8}, true);
    close->setObjectName(QStringLiteral("headerWarningClose"));
    ui::on_click(close, [dialog] { dialog->close(); });
    ui::stack(column, close, ui::space_v(18, 18), ui::Place::centre);
    column->addStretch(1);

    // Centre over the main window once its own layout is settled; the
    // position is not kept inside the screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    dialog->move(x() + width() / 2 - 260, y() + height() / 2 - 200);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace kestrune
