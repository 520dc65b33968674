// Step 1's choices for registers that do not start with a clean header in
// row 1 of sheet 1: the sheet, the header row, a CSV file's encoding, and a
// preview of the first rows as read.
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMetaObject>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>
#include <exception>

#include "conversion/load_checks.hpp"
#include "conversion/loader.hpp"
#include "converter/converter_app.hpp"
#include "converter/file_path.hpp"
#include "converter/palette.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "readers/csv_reader.hpp"
#include "readers/read_table.hpp"
#include "readers/text_encoding.hpp"

namespace kestrune {

namespace {

constexpr int PREVIEW_HEIGHT = 150;

QString sheet_item_text(const SheetInfo& sheet) {
    QString text = to_qstring(sheet.name);
    if (sheet.kind == SheetKind::chart) text += QStringLiteral("  (chart)");
    if (sheet.hidden) text += QStringLiteral("  (hidden)");
    return text;
}

QTableWidget* preview_grid(QWidget* parent, const TriedSource& tried) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QStringLiteral("loadPreview"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFixedHeight(PREVIEW_HEIGHT);
    grid->setFont(ui::arial(8));
    std::size_t width = 0;
    for (const auto& row : tried.first_rows) width = std::max(width, row.size());
    const int columns = static_cast<int>(std::min<std::size_t>(width, PREVIEW_MAX_COLUMNS));
    grid->setRowCount(static_cast<int>(tried.first_rows.size()));
    grid->setColumnCount(columns);
    const int header = static_cast<int>(tried.choices.header_row) - 1;
    QFont bold = ui::arial(8, true);
    for (int r = 0; r < grid->rowCount(); ++r) {
        const auto& row = tried.first_rows[static_cast<std::size_t>(r)];
        auto* label = new QTableWidgetItem(r == header ? QStringLiteral("%1 ▸ header").arg(r + 1)
                                                       : QString::number(r + 1));
        grid->setVerticalHeaderItem(r, label);
        for (int c = 0; c < columns && static_cast<std::size_t>(c) < row.size(); ++c) {
            auto* item = new QTableWidgetItem(to_qstring(row[static_cast<std::size_t>(c)]));
            if (r == header) {
                item->setFont(bold);
                item->setBackground(QColor(palette::LIGHT_BG));
            } else if (r < header) {
                item->setForeground(QColor(palette::TEXT_GREY));  // left out of the table
            }
            grid->setItem(r, c, item);
        }
    }
    if (header >= 0 && header < grid->rowCount())
        grid->scrollToItem(grid->item(header, 0), QAbstractItemView::PositionAtTop);
    return grid;
}

}  // namespace

void ConverterApp::_load_source(QString path, ReadChoices choices) {
    // What the reading off the window's thread finds, taken over when it ends.
    struct Loaded {
        TriedSource tried;
        SourceTable table;
        bool read = false;
        std::optional<NotUtf8Error> not_utf8;
        bool size_ok = false;
        HeaderCheck header;
    };
    const std::string file = file_system_path(path);
    auto loaded = std::make_shared<Loaded>();
    loaded->tried = {path, {}, choices, is_csv_name(file), {}, std::nullopt};
    const bool sheets_known = _tried && _tried->path == path;
    if (sheets_known) loaded->tried.sheets = _tried->sheets;
    const auto read = [loaded, file, choices, sheets_known](WorkProgress& progress) {
        try {
            // Opened and judged once, for its sheets and its table.
            RegisterFile opened(file);
            if (!sheets_known) {
                try {
                    loaded->tried.sheets = opened.sheets();
                } catch (const std::exception&) {
                    // Reading the file below says what is wrong with it.
                }
            }
            loaded->table = read_source_table(opened, choices, &progress);
        } catch (const NotUtf8Error& e) {
            loaded->not_utf8 = e;
            return;
        }
        loaded->read = true;
        loaded->tried.first_rows = loaded->table.first_rows();
        loaded->tried.suggested_header_row = suggest_header_row(loaded->tried.first_rows);
        loaded->size_ok = check_table_size(loaded->table);
        loaded->header = check_header_row(loaded->table);
    };
    // A cancelled read leaves everything as it was; every other stop leaves
    // the table loaded before, and the status line as it was.
    const auto accept = [this, loaded, path, choices](const WorkOutcome& outcome) {
        if (outcome.kind == WorkOutcome::Kind::cancelled) return;
        _tried = std::move(loaded->tried);
        _refresh_read_choices();
        if (loaded->not_utf8) {
            _show_encoding_choice(path, choices, loaded->not_utf8->line(),
                                  loaded->not_utf8->line_bytes());
            return;
        }
        if (outcome.kind == WorkOutcome::Kind::failed) {
            dialogs().error(this, QStringLiteral("Load Error"),
                            to_qstring(READ_FAILURE_PREFIX) + outcome.error);
            _focus_on("browseButton");
            return;
        }
        if (!loaded->size_ok) {
            dialogs().error(this, QStringLiteral("Invalid File"), to_qstring(TABLE_SIZE_PROBLEM));
            _focus_on("browseButton");
            return;
        }
        if (!loaded->header.accepted) {
            _show_header_warning(loaded->header.unnamed_count, loaded->header.total_cols);
            return;
        }
        src_file_path.set(path);
        src_df = std::move(loaded->table);
        src_read = choices;
        src_headers = src_df->columns();
        _refresh_load_info();
        status_var.set(to_qstring(loaded_text(*src_df)));
        folders_.open = QFileInfo(path).absolutePath();
        _find_matching_profile();
    };
    work->start(QStringLiteral("Reading"), read, accept);
}

void ConverterApp::_build_read_choices(QWidget* page) {
    read_choice_frame = ui::frame(page, QColor(palette::PAGE_BG));
    read_choice_frame->setObjectName(QStringLiteral("readChoiceFrame"));
    ui::column_layout(read_choice_frame);
    ui::stack(static_cast<QVBoxLayout*>(page->layout()), read_choice_frame, ui::space_v(0, 12),
              ui::Place::fill);
    _refresh_read_choices();
}

void ConverterApp::_refresh_read_choices() {
    if (!read_choice_frame) return;
    // Never called from a signal of these widgets (their choices reload later).
    for (QWidget* child : read_choice_frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    read_choice_frame->setVisible(_tried.has_value());
    if (!_tried) return;
    const TriedSource& tried = *_tried;
    auto* column = static_cast<QVBoxLayout*>(read_choice_frame->layout());
    const QColor page_bg(palette::PAGE_BG);
    const QColor dark(palette::TEXT_DARK);

    // A refused file is shown too, so that it can be tried another way.
    QLabel* caption =
        ui::grey_text(read_choice_frame,
                      QStringLiteral("Read from %1:").arg(QFileInfo(tried.path).fileName()), 8);
    caption->setObjectName(QStringLiteral("readChoiceCaption"));
    ui::stack(column, caption, ui::space_v(0, 4));

    QFrame* row = ui::frame(read_choice_frame, page_bg);
    auto* line = ui::row_layout(row);
    // Choosing reads the file again; the widgets are rebuilt then, so the
    // reading runs after the signal that asked for it has returned.
    auto reload = [this](ReadChoices choices) {
        QMetaObject::invokeMethod(
            this, [this, choices] { _load_source(_tried->path, choices); }, Qt::QueuedConnection);
    };
    if (tried.sheets.size() > 1) {
        ui::line_up(line, ui::label(row, QStringLiteral("Sheet"), ui::arial(9), dark, page_bg),
                    {0, 6, 0, 0});
        QComboBox* sheets = ui::drop_down(row, ui::arial(9), 24);
        sheets->setObjectName(QStringLiteral("sheetChoice"));
        for (const SheetInfo& sheet : tried.sheets) {
            sheets->addItem(sheet_item_text(sheet), to_qstring(sheet.name));
            if (sheet.kind == SheetKind::chart)
                sheets->setItemData(sheets->count() - 1, 0, Qt::UserRole - 1);  // not selectable
        }
        const int current =
            tried.choices.sheet.empty() ? 0 : sheets->findData(to_qstring(tried.choices.sheet));
        sheets->setCurrentIndex(std::max(current, 0));
        connect(sheets, &QComboBox::activated, this, [this, sheets, reload](int index) {
            ReadChoices choices = _tried->choices;
            choices.sheet = sheets->itemData(index).toString().toStdString();
            choices.header_row = 1;
            reload(choices);
        });
        ui::line_up(line, sheets, {0, 18, 0, 0});
    }
    ui::line_up(line, ui::label(row, QStringLiteral("Header row"), ui::arial(9), dark, page_bg),
                {0, 6, 0, 0});
    auto* header_row = new QSpinBox(row);
    header_row->setObjectName(QStringLiteral("headerRowChoice"));
    header_row->setFont(ui::arial(9));
    header_row->setRange(1, static_cast<int>(MAX_HEADER_ROW));
    header_row->setValue(static_cast<int>(tried.choices.header_row));
    header_row->setKeyboardTracking(false);  // one reading per value, not per key
    connect(header_row, &QSpinBox::valueChanged, this, [this, reload](int value) {
        ReadChoices choices = _tried->choices;
        choices.header_row = static_cast<std::size_t>(value);
        reload(choices);
    });
    ui::line_up(line, header_row, {0, 18, 0, 0});
    if (tried.is_csv) {
        QLabel* encoding =
            ui::label(row,
                      QStringLiteral("Encoding: %1")
                          .arg(tried.choices.encoding.empty() ? QStringLiteral("UTF-8")
                                                              : to_qstring(tried.choices.encoding)),
                      ui::arial(9), dark, page_bg);
        encoding->setObjectName(QStringLiteral("readEncodingLabel"));
        ui::line_up(line, encoding);
    }
    line->addStretch(1);
    ui::stack(column, row, {}, ui::Place::fill);
    if (!tried.first_rows.empty())
        ui::stack(column, preview_grid(read_choice_frame, tried), ui::space_v(6, 0),
                  ui::Place::fill);
}

void ConverterApp::_show_encoding_choice(const QString& path, const ReadChoices& choices,
                                         std::size_t line, const std::string& line_bytes) {
    const QColor face(palette::PAGE_BG);
    const QColor dark(palette::TEXT_DARK);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("encodingDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Choose the File's Encoding"));
    dialog->setWindowModality(Qt::ApplicationModal);
    ui::set_colours(dialog, dark, face);
    auto* column = ui::column_layout(dialog);
    column->setContentsMargins(24, 18, 24, 18);

    QLabel* message = ui::label(
        dialog,
        QStringLiteral("This CSV file is not UTF-8 text: Excel on Windows saves \"CSV (Comma "
                       "delimited)\" in the system's code page.\nChoose the encoding it was "
                       "saved in; line %1 shows how that encoding reads it.")
            .arg(line),
        ui::arial(9), dark, face);
    message->setObjectName(QStringLiteral("encodingMessage"));
    message->setWordWrap(true);
    ui::stack(column, message, ui::space_v(0, 10), ui::Place::fill);

    QComboBox* encodings = ui::drop_down(dialog, ui::arial(9), 16);
    encodings->setObjectName(QStringLiteral("encodingChoice"));
    for (const TextEncoding& encoding : csv_encodings())
        encodings->addItem(to_qstring(encoding.name));
    ui::stack(column, encodings, ui::space_v(0, 8));

    QLabel* shown = ui::label(dialog, {}, ui::arial(9, true), dark, QColor(palette::LIGHT_BG));
    shown->setObjectName(QStringLiteral("encodingLine"));
    shown->setContentsMargins(10, 6, 10, 6);
    shown->setTextFormat(Qt::PlainText);
    ui::stack(column, shown, ui::space_v(0, 14), ui::Place::fill);

    QFrame* buttons = ui::frame(dialog, face);
    auto* button_row = ui::row_layout(buttons);
    QPushButton* accept =
        ui::flat_button(buttons, {}, ui::arial(9, true),
                        {QColor(palette::WHITE), QColor(palette::BRAND_MID), 16, 5}, true);
    accept->setObjectName(QStringLiteral("encodingAccept"));
    QPushButton* cancel =
        ui::flat_button(buttons, QStringLiteral("Cancel"), ui::arial(9),
                        {QColor(palette::WHITE), QColor(palette::BUTTON_GREY), 16, 5}, true);
    cancel->setObjectName(QStringLiteral("encodingCancel"));
    ui::line_up(button_row, accept, {0, 10, 0, 0});
    ui::line_up(button_row, cancel);
    button_row->addStretch(1);
    ui::stack(column, buttons, {}, ui::Place::fill);

    auto show_choice = [encodings, shown, accept, line, line_bytes] {
        const std::string name = encodings->currentText().toStdString();
        const std::optional<std::string> text = decoded_as(line_bytes, name);
        shown->setText(text ? QStringLiteral("%1:  %2").arg(line).arg(to_qstring(*text))
                            : QStringLiteral("Line %1 cannot be read as %2.")
                                  .arg(line)
                                  .arg(encodings->currentText()));
        accept->setText(QStringLiteral("Read as %1").arg(encodings->currentText()));
    };
    show_choice();
    connect(encodings, &QComboBox::currentIndexChanged, dialog, show_choice);
    ui::on_click(cancel, [dialog] { dialog->close(); });
    ui::on_click(accept, [this, dialog, encodings, path, choices] {
        ReadChoices chosen = choices;
        chosen.encoding = encodings->currentText().toStdString();
        dialog->close();
        _load_source(path, chosen);
    });
    dialog->adjustSize();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace kestrune
