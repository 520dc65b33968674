/*
 * Builds and shows a modal table of rows that can be sorted, narrowed and saved as CSV. The
 * content moves into a source model, a proxy on top of it filters and sorts, and the view sees
 * only the proxy. A change of kind, facility or search text runs one closure that refilters first
 * and then rewrites the lines of text that depend on the result. Saving notes the source row
 * numbers in the order shown, then reads the cells through the model's own content while the work
 * runs. The dialog owns the model, the proxy and the work, so the work has to end before the model
 * goes.
 */
#include "converter/row_table_dialog.hpp"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

#include "conversion/messages.hpp"
#include "converter/bound.hpp"
#include "converter/palette.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "converter/work_runner.hpp"
#include "text/number_text.hpp"

namespace kestrune {

namespace {

// The role under which the model hands out values to compare, apart from the text it displays.
// With it 9 comes before 10 in a numeric column, where the texts would put "10" first.
constexpr int SORT_ROLE = Qt::UserRole;

// The rows, read cell by cell as the view asks for them: a register's worth
// of problems is never turned into widgets or held twice.
class RowModel : public QAbstractTableModel {
  public:
    RowModel(RowTableContent content, QObject* parent)
        : QAbstractTableModel(parent), content_(std::move(content)) {}

    // Gives out a reference into the model, which stays valid only as long as the model does.
    const RowTableContent& content() const { return content_; }
    std::string text(int row, std::size_t column) const {
        return content_.rows.cell(static_cast<std::size_t>(row), column);
    }
    // The cell as a person reads it: a kind by its title.
    QString shown(int row, std::size_t column) const {
        const std::string value = text(row, column);
        // A kind that is not among the listed ones falls through and appears as its raw text.
        if (column == content_.kind_column) {
            if (const auto k = kind_index(value)) return kind_title(*k);
        }
        return to_qstring(value);
    }
    // The index found here serves `kinds`, `kind_titles` and `kind_explanations` alike, so the
    // three lists must keep the same order. The match is exact, on the text as the CSV has it.
    std::optional<std::size_t> kind_index(std::string_view kind) const {
        const auto& kinds = content_.kinds;
        const auto at = std::find(kinds.begin(), kinds.end(), kind);
        if (at == kinds.end()) return std::nullopt;
        return static_cast<std::size_t>(at - kinds.begin());
    }
    // `k` must be a valid index into `kinds`. The list of titles may be shorter or empty: with two
    // titles and three kinds, kind 2 is named by its own text.
    QString kind_title(std::size_t k) const {
        return to_qstring(k < content_.kind_titles.size() ? content_.kind_titles[k]
                                                          : content_.kinds[k]);
    }
    QString kind_explanation(std::size_t k) const {
        return k < content_.kind_explanations.size() ? to_qstring(content_.kind_explanations[k])
                                                     : QString();
    }

    // A valid parent means a cell, and cells of a flat table have no children, hence 0.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(content_.rows.size);
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(content_.rows.columns.size());
    }

    // Answers three roles: the text to display, the explanation of a kind as a tooltip, and the
    // value to sort by. Any other role gets an empty QVariant, which leaves the view to its
    // defaults.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const auto column = static_cast<std::size_t>(index.column());
        if (role == Qt::DisplayRole) return shown(index.row(), column);
        if (role == Qt::ToolTipRole && column == content_.kind_column) {
            const auto k = kind_index(text(index.row(), column));
            return k ? kind_explanation(*k) : QString();
        }
        if (role != SORT_ROLE) return {};
        const std::string value = text(index.row(), column);
        const auto& numeric = content_.numeric_columns;
        if (std::find(numeric.begin(), numeric.end(), column) == numeric.end())
            return shown(index.row(), column);  // by what the user reads
        // An empty row number sorts before every other.
        qulonglong n = 0;
        // The result of the parse is not looked at: a text that doesn't start with a digit, or a
        // number too large for the type, leaves `n` at 0, and "12a" gives 12.
        std::from_chars(value.data(), value.data() + value.size(), n);
        return n;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return to_qstring(content_.rows.columns[static_cast<std::size_t>(section)]);
    }

  private:
    // Not altered after construction. The view reads it on the window's thread while a saving
    // reads it from the work, so `rows.cell` has to bear calls from both.
    RowTableContent content_;
};

// Keeps the rows of the chosen kind and facility that hold the search text.
class RowFilter : public QSortFilterProxyModel {
  public:
    RowFilter(RowModel* rows, QObject* parent) : QSortFilterProxyModel(parent), rows_(rows) {
        setSourceModel(rows);
        // Makes the proxy compare the model's sort values, so numeric columns compare as numbers
        // and the others as the text shown.
        setSortRole(SORT_ROLE);
    }

    // An absent kind or facility lets all of them through. An empty string is not the same as
    // absent: it keeps just the rows whose facility has the empty name.
    void narrow(std::optional<std::string> kind, std::optional<std::string> facility,
                const QString& search) {
        kind_ = std::move(kind);
        facility_ = std::move(facility);
        search_ = search;
        // Rebuilt in one go: removing the rows that drop out range by range
        // costs the view time for each range.
        invalidate();
    }

  protected:
    // The conditions add up, and the cheap exact ones come before the search, which may have to
    // read each cell of the row. `row` is a row of the source model, not of the table as sorted.
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        const RowTableContent& c = rows_->content();
        if (kind_ && rows_->text(row, c.kind_column) != *kind_) return false;
        if (facility_ && rows_->text(row, c.facility_column) != *facility_) return false;
        if (search_.isEmpty()) return true;
        // Searches the text shown, so a kind is found by its title and not by the raw text that
        // the kind filter compares with.
        for (std::size_t column = 0; column < c.rows.columns.size(); ++column)
            if (rows_->shown(row, column).contains(search_, Qt::CaseInsensitive)) return true;
        return false;
    }

  private:
    // Kept with its own type because the filter needs `content()`, `text()` and `shown()`, which
    // the general source model pointer doesn't offer.
    RowModel* rows_;
    std::optional<std::string> kind_;
    std::optional<std::string> facility_;
    QString search_;
};

// The dialog, and the saving of its rows, which runs off the window's thread
// with the dialog's own progress bar and Cancel: the main window's footer
// cannot be reached while this modal dialog is up.
class RowTableDialog : public QDialog {
  public:
    explicit RowTableDialog(QWidget* parent) : QDialog(parent) {}
    // The work reads the rows and the saved line: it ends first.
    ~RowTableDialog() override { delete work; }

    BoundText saved_text;
    // Null until show_row_table sets it. It is deleted explicitly because the children of a
    // QObject, the row model among them, are only deleted later, in the base destructor.
    WorkRunner* work = nullptr;
};

// The rows as the CSV is made of them, each row counted on `progress`, so
// the saving shows how far it has come and stops at Cancel.
CsvRows counted(const CsvRows& rows, WorkProgress& progress) {
    CsvRows out = rows;
    // Holds its own copy of the original `cell`, so the result doesn't depend on `rows` staying
    // alive, but `progress` is held by reference and must outlive it. A row counts when its column
    // 0 is read: a row of eight cells moves the bar one step, not eight.
    out.cell = [cell = rows.cell, &progress](std::size_t row, std::size_t column) {
        if (column == 0) progress.advance();
        return cell(row, column);
    };
    progress.start(rows.size);
    return out;
}

QLabel* named(QLabel* label, const char* name) {
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QTableView* table_view(QWidget* parent, RowFilter* rows) {
    auto* view = new QTableView(parent);
    view->setObjectName(QStringLiteral("rowTableView"));
    view->setFont(ui::arial(9));
    view->setModel(rows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);  // Tab goes on to the buttons; the arrows move in it
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    view->setAlternatingRowColors(true);
    QPalette colours = view->palette();
    colours.setColor(QPalette::Base, QColor(palette::WHITE));
    colours.setColor(QPalette::AlternateBase, QColor(palette::LIGHT_BG));
    colours.setColor(QPalette::Text, QColor(palette::TEXT_DARK));
    view->setPalette(colours);
    // Every row one line high: the view never measures the rows it does not show.
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(view->font()).height() + 8);

    QHeaderView* header = view->horizontalHeader();
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: %2; "
                                         "font: bold 9pt \"Arial\"; padding: 5px 6px; border: "
                                         "none; border-right: 1px solid %3; }")
                              .arg(palette::BRAND_DARK, palette::WHITE, palette::DIVIDER));
    header->setStretchLastSection(true);
    // Limits how many rows are measured for the column widths, so a long list opens quickly; a
    // longer text further down may not fit its column. It must be set before the columns are
    // resized below.
    header->setResizeContentsPrecision(200);
    // Rows stand in the order they were listed in until a title is clicked.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the header's current indicator, which is why the
    // indicator is cleared first.
    view->setSortingEnabled(true);
    view->resizeColumnsToContents();
    return view;
}

}  // namespace

// Returns as soon as the dialog is shown, without waiting for it to close. The save handler keeps
// `dialogs` by reference, so that object must outlive the dialog.
void show_row_table(QWidget* parent, Dialogs& dialogs, RowTableContent content) {
    const QColor page_bg(palette::PAGE_BG);
    auto* dialog = new RowTableDialog(parent);
    // Name and title are taken here because `content` is moved into the model further down and
    // must not be read after that.
    dialog->setObjectName(content.name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(content.title);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->resize(920, 580);
    dialog->setMinimumSize(640, 420);
    ui::set_colours(dialog, QColor(palette::TEXT_DARK), page_bg);

    auto* rows = new RowModel(std::move(content), dialog);
    auto* filter = new RowFilter(rows, dialog);
    // Refers to the model's copy, the only one left to read after the move.
    const RowTableContent& c = rows->content();

    auto* column = ui::column_layout(dialog);
    ui::stack(column, ui::heading(dialog, c.title), {18, 18, 14, 0});
    QLabel* description = ui::grey_text(dialog, c.description, 9);
    description->setWordWrap(true);
    ui::stack(column, description, {18, 18, 3, 0}, ui::Place::fill);
    QLabel* counts =
        named(ui::label(dialog, {}, ui::arial(9, true), QColor(palette::BRAND_DARK), page_bg),
              "rowTableCounts");
    ui::stack(column, counts, {18, 18, 10, 0});

    QFrame* filters = ui::frame(dialog, page_bg);
    auto* filter_line = ui::row_layout(filters);
    auto caption = [&](const char* text) {
        ui::line_up(filter_line,
                    ui::label(filters, QString::fromUtf8(text), ui::arial(9, true),
                              QColor(palette::TEXT_DARK), page_bg),
                    {0, 6, 0, 0});
    };
    caption("Kind:");
    QComboBox* kinds = ui::drop_down(filters, ui::arial(9), 18);
    kinds->setObjectName(QStringLiteral("kindFilter"));
    kinds->addItem(QString::fromLatin1(ALL_KINDS));
    // Added in the order of `kinds` after the "all" entry, so entry k + 1 stands for kind k. The
    // filter relies on this shift, not on the text of the entry.
    for (std::size_t k = 0; k < c.kinds.size(); ++k) {
        kinds->addItem(rows->kind_title(k));
        kinds->setItemData(kinds->count() - 1, rows->kind_explanation(k), Qt::ToolTipRole);
    }
    ui::line_up(filter_line, kinds, {0, 16, 0, 0});
    caption("Facility:");
    QComboBox* facilities = ui::drop_down(filters, ui::arial(9), 22);
    facilities->setObjectName(QStringLiteral("facilityFilter"));
    facilities->addItem(QString::fromLatin1(ALL_FACILITIES));
    // The empty name gets a readable entry here, but the choice is looked up by position, so the
    // filter still compares with the real, empty name.
    for (const std::string& f : c.facilities)
        facilities->addItem(f.empty() ? QString::fromLatin1(EMPTY_FACILITY) : to_qstring(f));
    ui::line_up(filter_line, facilities, {0, 16, 0, 0});
    caption("Search:");
    QLineEdit* search = ui::entry(filters, ui::arial(9), {22, 2, QColor()});
    search->setObjectName(QStringLiteral("searchBox"));
    search->setClearButtonEnabled(true);
    ui::line_up(filter_line, search, {0, 16, 0, 0});
    QLabel* shown = named(ui::grey_text(filters, {}, 9), "rowTableShown");
    ui::line_up(filter_line, shown);
    filter_line->addStretch(1);
    ui::stack(column, filters, {18, 18, 8, 0}, ui::Place::fill);
    // What the chosen kind means, in one line.
    QLabel* meaning = named(ui::grey_text(dialog, {}, 8), "rowTableKindExplanation");
    ui::stack(column, meaning, {18, 18, 4, 6}, ui::Place::fill);

    QTableView* view = table_view(dialog, filter);
    ui::stack(column, view, ui::space(18, 0), ui::Place::fill, 1);

    QFrame* actions = ui::frame(dialog, page_bg);
    auto* action_line = ui::row_layout(actions);
    QLabel* saved = named(ui::grey_text(actions, {}, 8), "rowTableSaved");
    dialog->saved_text.bind(saved);
    ui::line_up(action_line, saved);
    action_line->addStretch(1);
    auto* bar = new QProgressBar(actions);
    bar->setObjectName(QStringLiteral("rowTableProgress"));
    bar->setAccessibleName(QStringLiteral("Progress"));
    bar->setTextVisible(false);
    bar->setFixedSize(160, 14);
    ui::line_up(action_line, bar, {0, 10, 0, 0});
    QPushButton* cancel =
        ui::flat_button(actions, QStringLiteral("Cancel"), ui::arial(9),
                        {QColor(palette::TEXT_DARK), QColor(palette::BUTTON_GREY), 14, 5}, true);
    cancel->setObjectName(QStringLiteral("rowTableCancel"));
    ui::line_up(action_line, cancel, {0, 10, 0, 0});
    QPushButton* save =
        ui::flat_button(actions, QStringLiteral("Save as CSV…"), ui::arial(9, true),
                        {QColor(palette::WHITE), QColor(palette::BRAND_MID), 14, 5}, true);
    save->setObjectName(QStringLiteral("saveCsvButton"));
    ui::line_up(action_line, save, {0, 10, 0, 0});
    QPushButton* close =
        ui::flat_button(actions, QStringLiteral("Close"), ui::arial(9),
                        {QColor(palette::TEXT_DARK), QColor(palette::BUTTON_GREY), 14, 5}, true);
    close->setObjectName(QStringLiteral("rowTableClose"));
    ui::line_up(action_line, close);
    ui::stack(column, actions, {18, 18, 10, 14}, ui::Place::fill);
    dialog->work = new WorkRunner(bar, cancel, dialog->saved_text, {filters, save, close}, dialog);
    dialog->work->setObjectName(QStringLiteral("rowTableWork"));
    ui::on_click(cancel, [work = dialog->work] { work->cancel(); });

    // The facility chosen, or none for "All facilities".
    auto facility = [facilities, rows]() -> const std::string* {
        const int i = facilities->currentIndex();
        // Entry 0 keeps all facilities, so entry 3 is `facilities[2]`. The pointer leads into the
        // model's content and is not to be freed.
        return i <= 0 ? nullptr : &rows->content().facilities[static_cast<std::size_t>(i - 1)];
    };
    // Copies the widget and model pointers, since it runs long after this function has returned.
    // It reads through `rows->content()`: using `c` here would make the capture copy the whole
    // content.
    auto narrow = [=] {
        const int kind = kinds->currentIndex();
        std::optional<std::string> kind_text;
        if (kind > 0)
            kind_text = std::string(rows->content().kinds[static_cast<std::size_t>(kind - 1)]);
        const std::string* f = facility();
        // The filter is set before the texts below, because the number of rows shown is asked of
        // it afterwards.
        filter->narrow(std::move(kind_text), f ? std::optional<std::string>(*f) : std::nullopt,
                       search->text());
        // These counts depend on the facility alone; the kind and the search text don't change
        // them.
        counts->setText(rows->content().counts(f));
        meaning->setText(kind > 0 ? rows->kind_explanation(static_cast<std::size_t>(kind - 1))
                                  : QString());
        shown->setText(
            QStringLiteral("Showing %1 of %2")
                .arg(to_qstring(text::with_thousands(static_cast<std::size_t>(filter->rowCount()))),
                     to_qstring(text::counted(rows->content().rows.size, "row", "rows"))));
    };
    // Connected only after the lists are filled: adding the first entry to an empty combo box
    // already changes its current index and would call the handler too early.
    QObject::connect(kinds, &QComboBox::currentIndexChanged, dialog, narrow);
    QObject::connect(facilities, &QComboBox::currentIndexChanged, dialog, narrow);
    QObject::connect(search, &QLineEdit::textChanged, dialog, narrow);
    // Run once by hand to fill the counts and the "Showing" line before the dialog appears.
    narrow();

    ui::on_click(save, [dialog, rows, filter, &dialogs] {
        const std::optional<QString> path = dialogs.save_file(dialog, rows->content().save_request);
        // No path, or an empty one, ends the saving before anything is read or started.
        if (!path || path->isEmpty()) return;
        // What the table shows, narrowed and sorted as it is now.
        auto picked = std::make_shared<std::vector<std::size_t>>();
        picked->reserve(static_cast<std::size_t>(filter->rowCount()));
        // Turns rows of the proxy into rows of the source. If the table shows source rows 4 and 1,
        // in that order, the list becomes {4, 1}. Being a snapshot, it is unaffected by later
        // sorting or narrowing, and the work never has to touch the proxy.
        for (int r = 0; r < filter->rowCount(); ++r)
            picked->push_back(
                static_cast<std::size_t>(filter->mapToSource(filter->index(r, 0)).row()));
        const std::size_t all = rows->content().rows.size;
        // The rows are the model's, which lives as long as the dialog and so
        // as long as the work.
        const auto write = [rows, picked,
                            file = QFile::encodeName(*path).toStdString()](WorkProgress& progress) {
            const RowTableContent& c = rows->content();
            // Copies the columns and the reader of the cells, then replaces just the size and the
            // row lookup, so the model's own rows stay as they are.
            CsvRows shown = c.rows;
            shown.size = picked->size();
            // Row 0 of the CSV is looked up as `picked[0]`: with {4, 1} it reads source row 4. The
            // list is shared, so it lives as long as any copy of this function does.
            shown.cell = [cell = c.rows.cell, picked](std::size_t row, std::size_t column) {
                return cell((*picked)[row], column);
            };
            // Counting wraps the narrowed rows, so the bar's full length is the number of rows
            // being saved and not the number in the whole list.
            save_csv(file, counted(shown, progress), c.keep_intact);
        };
        // Worded before the work starts, so the message describes the rows that were picked even
        // if the table changes meanwhile. It says "all" whenever no row is left out, even if the
        // order differs.
        const QString what =
            picked->size() == all
                ? QStringLiteral("all %1").arg(to_qstring(text::counted(all, "row", "rows")))
                : QStringLiteral("the %1 shown of %2")
                      .arg(to_qstring(text::with_thousands(picked->size())),
                           to_qstring(text::counted(all, "row", "rows")));
        // Success and cancelling are told in the dialog's saved line; a failure opens an error box
        // over the dialog instead.
        const auto report = [dialog, &dialogs, what, shown = *path](const WorkOutcome& outcome) {
            switch (outcome.kind) {
                case WorkOutcome::Kind::done:
                    dialog->saved_text.set(QStringLiteral("Saved %1 → %2").arg(what, shown));
                    break;
                case WorkOutcome::Kind::cancelled:
                    dialog->saved_text.set(QStringLiteral("Not saved: cancelled."));
                    break;
                case WorkOutcome::Kind::failed:
                    dialogs.error(dialog, QStringLiteral("Save Failed"),
                                  to_qstring(SAVE_FAILURE_PREFIX) + outcome.error);
                    break;
            }
        };
        dialog->work->start(QStringLiteral("Saving"), write, report);
    });
    ui::on_click(close, [dialog] { dialog->close(); });

    // Wide enough for every column where the screen allows (a comparison has
    // eight), and never larger than the screen.
    const QSize available = dialog->screen()->availableGeometry().size();
    // The columns, the table's frame on both sides, the vertical scroll bar and the 18 pixel
    // margins left and right of the table.
    const int table_width = view->horizontalHeader()->length() + 2 * view->frameWidth() +
                            view->verticalScrollBar()->sizeHint().width() + 2 * 18;
    // The minimum has to shrink first, as a resize cannot go below it: on a screen 400 high, the
    // minimum height of 420 becomes 400.
    dialog->setMinimumSize(dialog->minimumSize().boundedTo(available));
    // Only the width grows. A table needing 1155 widens the dialog from 920 to 1155, but on a
    // screen 1024 wide it stops at 1024.
    dialog->resize(
        QSize(std::max(dialog->width(), table_width), dialog->height()).boundedTo(available));
    // Delivers the waiting layout requests now, so that the centring below uses the size after
    // they have taken effect.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (parent) {
        const QWidget* window = parent->window();
        // Centred over the parent's top-level window: with the window at x = 100 and 1200 wide, a
        // dialog 920 wide goes to 100 + 280 / 2 = 240. Without a parent no position is set.
        dialog->move(window->x() + (window->width() - dialog->width()) / 2,
                     window->y() + (window->height() - dialog->height()) / 2);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace kestrune
