// Step 1's choices for registers that do not start with a clean header in
// row 1 of sheet 1: the sheet, the header row, a CSV file's encoding, and a
// preview of the first rows as read.
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>
#include <exception>

#include "conversion/load_checks.hpp"
#include "conversion/loader.hpp"
#include "converter/file_path.hpp"
#include "converter/load_page.hpp"
#include "converter/palette.hpp"
#include "converter/profile_session.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "readers/csv_reader.hpp"
#include "readers/read_table.hpp"
#include "readers/text_encoding.hpp"

namespace kestrune {

namespace {

// Enough of the file to see where its table starts, at any text size.
constexpr int PREVIEW_ROWS = 6;

// Builds the text of one entry in the sheet list: the name, then its marks, then its size or
// "(empty)" from the survey. A hidden sheet "Old" with nothing readable becomes "Old  (hidden)
// (empty)". This text is for display; the plain name travels beside it as item data, because a
// sheet is read by its name.
QString sheet_item_text(const SheetInfo& sheet, const std::vector<SheetSurvey>& survey) {
    QString text = to_qstring(sheet.name);
    if (sheet.kind == SheetKind::chart) text += QStringLiteral("  (chart)");
    if (sheet.hidden) text += QStringLiteral("  (hidden)");
    // The survey is matched by name, not by position, so a sheet that has no entry in it gets no
    // size at all.
    for (const SheetSurvey& s : survey)
        if (s.name == sheet.name)
            text += s.readable ? QStringLiteral("  (%1)").arg(to_qstring(sheet_size_text(s)))
                               : QStringLiteral("  (empty)");
    return text;
}

// Builds the read-only table of the first rows as read, with the header row marked and the rows
// above it greyed. The grid belongs to `parent`, so it goes when _refresh_read_choices clears the
// frame.
QTableWidget* preview_grid(QWidget* parent, const TriedSource& tried) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QStringLiteral("loadPreview"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setTabKeyNavigation(false);  // Tab leaves the preview; the arrows move in it
    grid->setFont(ui::arial(8));
    // The widest row decides the column count, up to the limit: rows of 3, 40 and 12 cells give a
    // width of 40 and so 30 columns.
    std::size_t width = 0;
    for (const auto& row : tried.first_rows) width = std::max(width, row.size());
    const int columns = static_cast<int>(std::min<std::size_t>(width, PREVIEW_MAX_COLUMNS));
    grid->setRowCount(static_cast<int>(tried.first_rows.size()));
    grid->setColumnCount(columns);
    // The chosen header row counts from 1, the grid's rows from 0: header row 3 is grid row 2. It
    // may lie beyond the rows shown; with six rows and header row 9, `header` is 8, no row is
    // marked and all six are greyed.
    const int header = static_cast<int>(tried.choices.header_row) - 1;
    QFont bold = ui::arial(8, true);
    for (int r = 0; r < grid->rowCount(); ++r) {
        const auto& row = tried.first_rows[static_cast<std::size_t>(r)];
        auto* label = new QTableWidgetItem(r == header ? QStringLiteral("%1 ▸ header").arg(r + 1)
                                                       : QString::number(r + 1));
        grid->setVerticalHeaderItem(r, label);
        // Rows may differ in length. The second test stops at the end of a short row, whose
        // remaining cells stay without an item.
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
    // Six whole rows below the column letters, and the scroll bar under them.
    QHeaderView* rows = grid->verticalHeader();
    // Row heights must not change after this, since the fixed height of the grid below is worked
    // out from them.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // A row is at least as high as the font plus 8 pixels, so larger text is not cut off.
    rows->setDefaultSectionSize(
        std::max(rows->defaultSectionSize(), QFontMetrics(grid->font()).height() + 8));
    // The bar is shown even when the columns fit: its height is part of the fixed height below,
    // and no row gets covered when it is needed.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The sum is the column headings, six rows, the frame above and below, and the scroll bar. The
    // height does not depend on how many rows were read, so the widgets under the preview do not
    // move when another choice is tried.
    grid->setFixedHeight(grid->horizontalHeader()->sizeHint().height() +
                         PREVIEW_ROWS * rows->defaultSectionSize() + 2 * grid->frameWidth() +
                         grid->horizontalScrollBar()->sizeHint().height());
    // A header row past the rows shown has nothing to scroll to.
    if (header >= 0 && header < grid->rowCount())
        grid->scrollToItem(grid->item(header, 0), QAbstractItemView::PositionAtTop);
    return grid;
}

}  // namespace

// Reads `path` with `choices` in two halves: `read` works off the window's thread and writes just
// to the shared record, then `accept` moves the results into the page and the wizard state. The
// sheet, header row and encoding choices come back here with changed choices, so one file may pass
// through several times.
void LoadPage::load(QString path, ReadChoices choices) {
    // What the reading off the window's thread finds, taken over when it ends.
    struct Loaded {
        TriedSource tried;
        SourceTable table;
        bool read = false;
        // Kept apart from other failures because it leads to a question, not an error message: its
        // line number and bytes feed the encoding dialog.
        std::optional<NotUtf8Error> not_utf8;
        // False until the check has run, so a table counts as too large or unusable unless the
        // check passed it.
        bool size_ok = false;
        HeaderCheck header;
        ReadChoices used;  // the choices read with: a proposed sheet in them
    };
    const std::string file = file_system_path(path);
    // Shared by both lambdas, as this method has returned long before they are finished.
    auto loaded = std::make_shared<Loaded>();
    loaded->tried = TriedSource{};
    loaded->tried.path = path;
    // Set before anything is opened, so a file that fails at once still shows the choices it was
    // tried with.
    loaded->tried.choices = choices;
    loaded->tried.is_csv = is_csv_name(file);
    const std::optional<TriedSource>& tried = state_._tried;
    // When the same file is read again, for another header row say, its sheet list and survey are
    // reused and the workbook is not surveyed a second time. The proposal is not carried over, so
    // its line disappears once the user has chosen something.
    const bool sheets_known = tried && tried->path == path;
    if (sheets_known) {
        loaded->tried.sheets = tried->sheets;
        loaded->tried.survey = tried->survey;
    }
    loaded->used = choices;
    // Captures values and the shared record but not the page: it runs off the window's thread,
    // where neither widgets nor wizard state may be touched.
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
                // A workbook of several sheets opens on the one that holds the table.
                if (loaded->tried.sheets.size() > 1) {
                    loaded->tried.survey = survey_sheets(opened, loaded->tried.sheets, &progress);
                    const auto proposed = propose_sheet(loaded->tried.survey);
                    // A proposal takes effect just when the caller named no sheet; a named sheet
                    // wins, though the survey is still made for the sizes in the list. `proposed`
                    // is an index into the survey, not into the sheet list.
                    if (proposed && choices.sheet.empty()) {
                        const SheetSurvey& sheet = loaded->tried.survey[*proposed];
                        // Stored in `used` rather than in `choices`, so the reading below, the
                        // choices shown and the choices accepted later name the same sheet.
                        loaded->used.sheet = sheet.name;
                        loaded->tried.proposal = proposal_reason(sheet);
                    }
                }
            }
            // Done before the table is read: if that throws, the choices shown still include the
            // proposed sheet.
            loaded->tried.choices = loaded->used;
            loaded->table = read_source_table(opened, loaded->used, &progress);
        } catch (const NotUtf8Error& e) {
            // Caught here and returned from normally, so that `accept` can tell it from other
            // failures by `not_utf8`. Other exceptions leave this function.
            loaded->not_utf8 = e;
            return;
        }
        loaded->read = true;
        // After a failed read this line is not reached, so the rows stay empty and no preview is
        // built.
        loaded->tried.first_rows = loaded->table.first_rows();
        loaded->tried.suggested_header_row = suggest_header_row(loaded->tried.first_rows);
        // Both checks run here, with the table still in the worker's hands; `accept` then has just
        // their results to test.
        loaded->size_ok = check_table_size(loaded->table);
        loaded->header = check_header_row(loaded->table);
    };
    // A cancelled read leaves everything as it was; every other stop leaves
    // the table loaded before, and the status line as it was.
    // The page is held while the work runs, but may be gone at its end when
    // the window closes.
    const auto accept = [page = QPointer<LoadPage>(this), loaded,
                         path](const WorkOutcome& outcome) {
        // The choices actually read with, which may name a proposed sheet the caller's choices did
        // not. The encoding dialog and the wizard state both get these.
        const ReadChoices choices = loaded->used;
        if (!page || outcome.kind == WorkOutcome::Kind::cancelled) return;
        WizardContext& ctx = page->ctx_;
        WizardState& state = page->state_;
        // Replaced for refused files as well, before the outcome is judged: the choices on the
        // page must describe the file just tried. The refresh on the next line reads this state,
        // so it has to come second.
        state._tried = std::move(loaded->tried);
        page->_refresh_read_choices();
        if (loaded->not_utf8) {
            // Tested ahead of the failure below. The dialog does not wait for an answer; accepting
            // it starts a new load, which ends in this function again.
            page->_show_encoding_choice(path, choices, loaded->not_utf8->line(),
                                        loaded->not_utf8->line_bytes());
            return;
        }
        if (outcome.kind == WorkOutcome::Kind::failed) {
            ctx.dialogs.error(&ctx.window, QStringLiteral("Load Error"),
                              to_qstring(READ_FAILURE_PREFIX) + outcome.error);
            page->focus_on("browseButton");
            return;
        }
        if (!loaded->size_ok) {
            ctx.dialogs.error(&ctx.window, QStringLiteral("Invalid File"),
                              to_qstring(TABLE_SIZE_PROBLEM));
            page->focus_on("browseButton");
            return;
        }
        // The table was read and has an acceptable size, but its header row was refused: the
        // warning gets the counts, and the table loaded before stays in place.
        if (!loaded->header.accepted) {
            page->_show_header_warning(loaded->header.unnamed_count, loaded->header.total_cols);
            return;
        }
        // From here on the file is accepted. Path, table, choices and headers are replaced
        // together, after the last refusal, so the state never mixes two files.
        state.src_file_path.set(path);
        state.src_df = std::move(loaded->table);
        state.choices.read = choices;
        // Taken from the table in its new place, since `loaded->table` has just been moved from.
        state.src_headers = state.src_df->columns();
        // "Replace it?" was answered for the export of the register loaded
        // then: another file, sheet or header row is asked about again.
        state._confirmed_output.clear();
        page->_refresh_load_info();
        ctx.status_var.set(to_qstring(loaded_text(*state.src_df)));
        ctx.folders.open = QFileInfo(path).absolutePath();
        // Looks for a profile by the headers set above, so it must follow them; the profile bar is
        // refreshed last to show the result.
        ctx.profiles.find_for(state.src_headers);
        page->_refresh_profile_bar();
    };
    ctx_.work.start(QStringLiteral("Reading"), read, accept);
}

// Places the frame once. Later refreshes replace what is in it, so its position in the page's
// column stays the same.
void LoadPage::_build_read_choices() {
    read_choice_frame = ui::frame(this, QColor(palette::PAGE_BG));
    read_choice_frame->setObjectName(QStringLiteral("readChoiceFrame"));
    ui::column_layout(read_choice_frame);
    ui::stack(column(), read_choice_frame, ui::space_v(0, 12), ui::Place::fill);
    _refresh_read_choices();
}

// Deletes the contents of the frame and builds them again from the file last tried. Nothing in the
// widgets needs saving, because their values come from the state.
void LoadPage::_refresh_read_choices() {
    // A refresh may be asked for before the frame has been built; there is nothing to fill then.
    if (!read_choice_frame) return;
    // Never called from a signal of these widgets (their choices reload later).
    // The keyboard stays on the choice it was on, in its new widget.
    QWidget* focus = window()->focusWidget();
    // A compound widget can pass its focus to an inner child through a focus proxy. Climbing to
    // the parent in that case finds the outer widget, the one whose name is set here.
    while (focus && focus->parentWidget() && focus->parentWidget()->focusProxy() == focus)
        focus = focus->parentWidget();
    // The name is kept, not the pointer, because the widget is deleted next and its successor has
    // the same object name. It is empty when the focus lies outside the frame, and then the focus
    // is left alone.
    const QString focused =
        focus && read_choice_frame->isAncestorOf(focus) ? focus->objectName() : QString();
    // Deleted at once, not later: old and new widgets share object names, and a search by name
    // could otherwise find the old one. Deleting a widget also takes it out of the layout.
    for (QWidget* child : read_choice_frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    // Runs when the method returns, by which time the new widgets exist, and covers the early
    // return too.
    const auto refocus = qScopeGuard([this, focused] {
        if (!focused.isEmpty()) focus_on(focused.toLatin1().constData());
    });
    read_choice_frame->setVisible(state_._tried.has_value());
    if (!state_._tried) return;
    const TriedSource& tried = *state_._tried;
    // The layout outlives the rebuilds. The cast relies on _build_read_choices having given the
    // frame a column layout.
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
    auto reload = [this, path = tried.path](ReadChoices choices) {
        // With the page as context, Qt drops the queued call if the page is destroyed first. The
        // path is a copy, because load replaces the state that `tried` refers to.
        QMetaObject::invokeMethod(
            this, [this, path, choices] { load(path, choices); }, Qt::QueuedConnection);
    };
    // With one sheet, or a format without sheets, there is nothing to choose.
    if (tried.sheets.size() > 1) {
        ui::line_up(line, ui::label(row, QStringLiteral("Sheet"), ui::arial(9), dark, page_bg),
                    {0, 6, 0, 0});
        QComboBox* sheets = ui::drop_down(row, ui::arial(9), 24);
        sheets->setObjectName(QStringLiteral("sheetChoice"));
        for (const SheetInfo& sheet : tried.sheets) {
            sheets->addItem(sheet_item_text(sheet, tried.survey), to_qstring(sheet.name));
            // Qt's standard item model keeps an item's flags in the role just below UserRole;
            // writing 0 clears them, so the entry is listed but cannot be picked.
            if (sheet.kind == SheetKind::chart)
                sheets->setItemData(sheets->count() - 1, 0, Qt::UserRole - 1);  // not selectable
        }
        // No sheet named shows the first entry. A name missing from the list gives -1, which the
        // next line also turns into the first entry.
        const int current =
            tried.choices.sheet.empty() ? 0 : sheets->findData(to_qstring(tried.choices.sheet));
        sheets->setCurrentIndex(std::max(current, 0));
        // `activated` comes from the user's choice and not from setCurrentIndex above, so
        // rebuilding the list does not start another read.
        connect(sheets, &QComboBox::activated, this,
                [sheets, reload, base = tried.choices](int index) {
                    ReadChoices choices = base;
                    choices.sheet = sheets->itemData(index).toString().toStdString();
                    // A header row belongs to the sheet it was chosen for: going from a sheet read
                    // at row 4 to another one starts again at row 1.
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
    // The style draws the arrows in the text colour, which the row's frame
    // sets to its own face: they would vanish into it.
    QPalette arrows = header_row->palette();
    arrows.setColor(QPalette::WindowText, dark);
    arrows.setColor(QPalette::ButtonText, dark);
    header_row->setPalette(arrows);
    // Connected after setValue on purpose: valueChanged also fires for changes made by code, and a
    // rebuild that set the value afterwards would ask for a reload, which rebuilds again.
    connect(header_row, &QSpinBox::valueChanged, this, [reload, base = tried.choices](int value) {
        ReadChoices choices = base;
        choices.header_row = static_cast<std::size_t>(value);
        reload(choices);
    });
    ui::line_up(line, header_row, {0, 18, 0, 0});
    if (tried.is_csv) {
        // UTF-8 is what an empty choice reads; every other entry is read through iconv.
        ui::line_up(line, ui::label(row, QStringLiteral("Encoding"), ui::arial(9), dark, page_bg),
                    {0, 6, 0, 0});
        QComboBox* encodings = ui::drop_down(row, ui::arial(9), 14);
        encodings->setObjectName(QStringLiteral("readEncodingChoice"));
        encodings->setAccessibleName(QStringLiteral("Encoding"));
        encodings->addItem(QStringLiteral("UTF-8"), QString());
        for (const TextEncoding& encoding : csv_encodings())
            encodings->addItem(to_qstring(encoding.name), to_qstring(encoding.name));
        encodings->setCurrentIndex(
            std::max(encodings->findData(to_qstring(tried.choices.encoding)), 0));
        connect(encodings, &QComboBox::activated, this,
                [encodings, reload, base = tried.choices](int index) {
                    ReadChoices choices = base;
                    choices.encoding = encodings->itemData(index).toString().toStdString();
                    // `activated` also fires when the current entry is picked again; the file is
                    // read again just for a different encoding.
                    if (choices.encoding != base.encoding) reload(choices);
                });
        ui::line_up(line, encodings);
    }
    line->addStretch(1);
    ui::stack(column, row, {}, ui::Place::fill);
    if (!tried.proposal.empty()) {
        QLabel* reason = ui::grey_text(read_choice_frame, to_qstring(tried.proposal), 8);
        reason->setObjectName(QStringLiteral("sheetProposal"));
        ui::stack(column, reason, ui::space_v(4, 0));
    }
    // No rows means the read failed or found nothing, and the choices then stand without a
    // preview.
    if (!tried.first_rows.empty())
        ui::stack(column, preview_grid(read_choice_frame, tried), ui::space_v(6, 0),
                  ui::Place::fill);
}

// Asks for the encoding of a CSV file that is not UTF-8, showing the offending line as the
// selected encoding reads it. Returns at once; Accept closes the dialog and loads the file again,
// while Cancel just closes it and leaves the table loaded before.
void LoadPage::_show_encoding_choice(const QString& path, const ReadChoices& choices,
                                     std::size_t line, const std::string& line_bytes) {
    const QColor face(palette::PAGE_BG);
    const QColor dark(palette::TEXT_DARK);
    auto* dialog = new QDialog(&ctx_.window);
    dialog->setObjectName(QStringLiteral("encodingDialog"));
    // Closing by either button, or by the window frame, also frees the dialog and its children, so
    // no member has to hold it.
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
    // UTF-8 is not added here, as the file has just failed to read as it. The entries are bare
    // encoding names, so the current text can be used as the name below.
    for (const TextEncoding& encoding : csv_encodings())
        encodings->addItem(to_qstring(encoding.name));
    ui::stack(column, encodings, ui::space_v(0, 8));

    QLabel* shown = ui::label(dialog, {}, ui::arial(9, true), dark, QColor(palette::LIGHT_BG));
    shown->setObjectName(QStringLiteral("encodingLine"));
    shown->setContentsMargins(10, 6, 10, 6);
    // The label shows text from the file: without this, a line with tags in it could be taken for
    // rich text and shown changed.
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

    // Keeps its own copy of the line's bytes, since the dialog outlives the call that passed them
    // in.
    auto show_choice = [encodings, shown, accept, line, line_bytes] {
        const std::string name = encodings->currentText().toStdString();
        const std::optional<std::string> text = decoded_as(line_bytes, name);
        // The line number is filled in first and the file's text last, so a "%1" within that text
        // is not taken for a place to fill.
        shown->setText(text ? QStringLiteral("%1:  %2").arg(line).arg(to_qstring(*text))
                            : QStringLiteral("Line %1 cannot be read as %2.")
                                  .arg(line)
                                  .arg(encodings->currentText()));
        accept->setText(QStringLiteral("Read as %1").arg(encodings->currentText()));
    };
    // The first entry was selected before the signal is connected, so the line and the button's
    // text are set once by hand.
    show_choice();
    connect(encodings, &QComboBox::currentIndexChanged, dialog, show_choice);
    ui::on_click(cancel, [dialog] { dialog->close(); });
    ui::on_click(accept, [this, dialog, encodings, path, choices] {
        // Starts from the choices of the refused read, so the sheet and header row are kept and
        // just the encoding changes.
        ReadChoices chosen = choices;
        chosen.encoding = encodings->currentText().toStdString();
        // The name has been read from the list by now. Closing deletes the dialog later, from the
        // event loop, so this lambda and its captures are still there for the load.
        dialog->close();
        load(path, chosen);
    });
    dialog->adjustSize();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace kestrune
