// The wizard shell: window, header with the step indicator, footer with the
// navigation buttons and status line, step switching and scrollable panels.
#include "converter/converter_app.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QLayoutItem>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>
#include <array>
#include <memory>

#include "conversion/conversion.hpp"
#include "converter/column_page.hpp"
#include "converter/facility_page.hpp"
#include "converter/focus_ring.hpp"
#include "converter/load_page.hpp"
#include "converter/palette.hpp"
#include "converter/reading_order.hpp"
#include "converter/scroll_canvas.hpp"
#include "converter/summary_page.hpp"
#include "converter/ui_style.hpp"
#include "files/atomic_save.hpp"

namespace kestrune {

namespace {

// The least heights of the two bands. _build_header() and _build_footer() raise them when the row
// inside needs more.
constexpr int HEADER_HEIGHT = 56;
constexpr int FOOTER_HEIGHT = 52;
constexpr QSize DEFAULT_SIZE(860, 680);
constexpr QSize MINIMUM_SIZE(720, 620);

// What "← Back" shows and what "Next →" runs, by current_page; index 0 is
// the page before the first one is shown.
struct Step {
    void (ConverterApp::*back)();
    void (ConverterApp::*next)();
};
// The index is a page's STEP, so a page that is added or moved needs its entry at that place.
// _back() turns away indexes 0 and 1, and _next() turns away 0; those are the null entries, which
// must not be called.
constexpr std::array<Step, 5> STEPS = {{
    {nullptr, nullptr},
    {nullptr, &ConverterApp::_validate_load},
    {&ConverterApp::_show_load_page, &ConverterApp::_validate_facility},
    {&ConverterApp::_show_facility_page, &ConverterApp::_validate_columns},
    {&ConverterApp::_show_column_page, &ConverterApp::_do_export},
}};

// The one local file a drag carries, or empty.
QString dragged_file(const QMimeData* data) {
    // Several files at once, or a link that is not a local file, give an empty path, which both
    // drag handlers take as nothing to load.
    if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// Empties a layout, its nested layouts included; the widgets stay.
void empty_layout(QLayout* layout) {
    // takeAt() hands the item over, so it has to be deleted here. A nested layout is its own item:
    // it is emptied first, then goes with the same delete.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) empty_layout(nested);
        delete item;
    }
}

}  // namespace

ConverterApp::ConverterApp(Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("%1  v%2  |  Drevanth LLC").arg(APP_TITLE, APP_VERSION));
    // On a small screen (a 1366 x 768 laptop less its task bar) both sizes
    // shrink to what the screen offers; the pages scroll instead.
    const QSize available = screen()->availableGeometry().size();
    setMinimumSize(MINIMUM_SIZE.boundedTo(available));
    resize(DEFAULT_SIZE.boundedTo(available));
    remembered::restore_geometry(this);
    resize(size().boundedTo(available));  // a size kept from a larger screen
    folders_ = remembered::folders();
    setAcceptDrops(true);
    ui::set_colours(this, QColor(palette::TEXT_DARK), QColor(palette::PAGE_BG));

    // A Qt resource compiled into the program (src/CMakeLists.txt).
    setWindowIcon(QIcon(QStringLiteral(":/kestrune_icon.ico")));

    auto* root = new QWidget(this);
    ui::column_layout(root);
    setCentralWidget(root);

    _build_header();
    // A page that needs more room than the window has scrolls as a whole,
    // so nothing on it is squeezed or cut off.
    content_area = new QScrollArea(root);
    content_area->setObjectName(QStringLiteral("contentArea"));
    content_area->setFrameShape(QFrame::NoFrame);
    content_area->setWidgetResizable(true);
    // The area itself is no stop for the keyboard; focusNextPrevChild() scrolls it to the control
    // that gets the focus.
    content_area->setFocusPolicy(Qt::NoFocus);
    ui::set_colours(content_area, QColor(palette::TEXT_DARK), QColor(palette::PAGE_BG));
    content = ui::frame(content_area, QColor(palette::PAGE_BG));
    content->setObjectName(QStringLiteral("content"));
    ui::column_layout(content);
    content_area->setWidget(content);
    root->layout()->addWidget(content_area);
    // All spare height goes to the pages, while the header and footer keep their fixed heights.
    static_cast<QVBoxLayout*>(root->layout())->setStretchFactor(content_area, 1);
    _build_footer();
    new FocusRing(this);
    // The order from here on matters. The runner takes the bar, the buttons and the status text
    // that the footer has just set up, `ctx_` takes the runner, and each page takes `ctx_`. So the
    // first page can only be shown at the end.
    work_ = new WorkRunner(work_bar, btn_cancel, status_var, {content, btn_back, btn_next}, this);
    ui::on_click(btn_cancel, [this] { work_->cancel(); });
    ctx_.reset(new WizardContext{state_, dialogs_, *work_, status_var, *btn_next, folders_,
                                 profiles_, *this});

    _show_load_page();
}

// The runner was given members such as `status_var`. They are destroyed after this body has run,
// so deleting the runner here ends it while they still exist.
ConverterApp::~ConverterApp() { delete work_; }

void ConverterApp::closeEvent(QCloseEvent* event) {
    // An export's temporary file goes at once, and cancelling stops the work
    // at its next block of rows: the old file stays as it was.
    if (work_->busy()) remove_unfinished_saves();
    // Waits as well as cancels, so the work has ended before the window goes on closing.
    work_->cancel_and_wait();
    remembered::save(this, folders_);
    QMainWindow::closeEvent(event);
}

void ConverterApp::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts just what dropEvent() would load: one local file, and only while no work is running.
    if (!work_->busy() && !dragged_file(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void ConverterApp::dropEvent(QDropEvent* event) {
    const QString path = dragged_file(event->mimeData());
    if (work_->busy() || path.isEmpty()) return;
    event->acceptProposedAction();
    load_file(path);
}

void ConverterApp::load_file(const QString& path) {
    // A new table makes every later step's choices stale: start from step 1.
    if (!page<LoadPage>()) _show_load_page();
    // Step 1 is on show by now, either from before or through the call above, so there is a page
    // to hand the file to.
    page<LoadPage>()->load_file(path);
}

// First half of showing any page: the caller then constructs the page in the emptied `content` and
// calls _focus_page(). The status is set before the page exists, so a page's constructor can still
// replace it through `ctx_`.
void ConverterApp::_begin_page(int step, const QString& status, const QString& next_label) {
    _clear();
    _set_step(step, next_label);
    status_var.set(status);
}

void ConverterApp::_show_load_page() {
    _begin_page(LoadPage::STEP, LoadPage::status_text());
    auto* load = new LoadPage(content, *ctx_);
    connect(load, &LoadPage::go_on, this, &ConverterApp::_validate_load);
    _focus_page();
}

void ConverterApp::_validate_load() {
    // Does nothing when no LoadPage is on show. Otherwise validate() decides: false leaves the
    // user on the page.
    if (auto* load = page<LoadPage>(); load && load->validate()) _show_facility_page();
}

void ConverterApp::_show_facility_page() {
    _begin_page(FacilityPage::STEP, FacilityPage::status_text());
    // No pointer is kept. The page is a child of `content`, where _clear() deletes it, and the
    // other methods look it up by its type.
    new FacilityPage(content, *ctx_);
    _focus_page();
}

void ConverterApp::_validate_facility() {
    if (auto* facility = page<FacilityPage>(); facility && facility->validate())
        _show_column_page();
}

void ConverterApp::_show_column_page() {
    _begin_page(ColumnPage::STEP, ColumnPage::status_text());
    new ColumnPage(content, *ctx_);
    _focus_page();
}

void ConverterApp::_validate_columns() {
    if (auto* columns = page<ColumnPage>(); columns && columns->validate()) _show_summary_page();
}

void ConverterApp::_show_summary_page() {
    // Rebuilt from the ticks each time, so going back and forth does not list a column twice.
    state_.choices.keep_optional.clear();
    // A box of an earlier showing can name the column since chosen on step 2
    // as the facility column, which is never carried.
    for (const auto& [column, flag] : state_.carry_vars) {
        if (flag->value() && can_be_carried(column, state_.choices.fac_col))
            state_.choices.keep_optional.push_back(column);
    }
    // Both lambdas share this new Conversion. `state_` gets it only when the work is done, so a
    // failed or cancelled run leaves the earlier result in place.
    auto built = std::make_shared<Conversion>();
    // The choices are copied but the table is only pointed to, so `src_df` must not be replaced
    // before the work has ended. dropEvent() turns files away during that time.
    const auto build = [built, table = &*state_.src_df,
                        choices = state_.choices](WorkProgress& progress) {
        *built = convert(*table, choices, &progress);
    };
    // Cancelled, the wizard stays on the page it was on.
    const auto show = [this, built](const WorkOutcome& outcome) {
        // A failure shows its message and then leaves at the next test, as a cancelled run does
        // without a message. In both cases the page has not been cleared yet.
        if (outcome.kind == WorkOutcome::Kind::failed)
            dialogs_.error(this, QStringLiteral("Conversion Failed"), outcome.error);
        if (outcome.kind != WorkOutcome::Kind::done) return;
        // Stored before the page is constructed, as SummaryPage gets `state_` through `ctx_`.
        state_._conversion = built;
        _begin_page(SummaryPage::STEP, SummaryPage::status_text(), SummaryPage::next_label());
        new SummaryPage(content, *ctx_);
        _focus_page();
    };
    work_->start(QStringLiteral("Building rows"), build, show);
}

void ConverterApp::_do_export() {
    if (auto* summary = page<SummaryPage>()) summary->export_workbook();
}

void ConverterApp::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || event->modifiers() != Qt::NoModifier) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    QWidget* focus = focusWidget();
    // A press that arrives from a multi-line text is left to the base class, so it never moves the
    // wizard on.
    if (qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // Return presses the button that has the focus ("← Back", "Change…");
    // a tick box keeps it; anywhere else it means "Next →" / "Export →".
    if (auto* button = qobject_cast<QAbstractButton*>(focus)) {
        const bool tick = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        // The key ends here even if nothing is clicked. Without the return, Return on a tick box
        // or a disabled button would go on to press "Next →".
        if (!tick && button->isEnabled()) button->click();
        return;
    }
    if (btn_next->isEnabled()) btn_next->click();
}

std::vector<QWidget*> ConverterApp::tab_order() const {
    std::vector<QWidget*> order = tab_stops(content);
    // The footer buttons follow the page's own stops, each only while it can be used. Being asked
    // relative to this window, the visibility is right even before the window itself is shown.
    for (QWidget* footer : {static_cast<QWidget*>(btn_back), static_cast<QWidget*>(btn_next),
                            static_cast<QWidget*>(btn_cancel)})
        if (footer->isVisibleTo(this) && footer->isEnabled()) order.push_back(footer);
    return order;
}

bool ConverterApp::focusNextPrevChild(bool next) {
    const std::vector<QWidget*> order = tab_order();
    if (order.empty()) return QMainWindow::focusNextPrevChild(next);
    QWidget* focus = focusWidget();
    // A spin box's entry has the focus on behalf of the spin box.
    while (focus && std::find(order.begin(), order.end(), focus) == order.end())
        focus = focus->parentWidget();
    const auto at = std::find(order.begin(), order.end(), focus);
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    // A focus outside the order starts one place before the first stop going forward, or at the
    // first going back. With 5 stops, forward gives -1 + 1 = 0, the first; back gives 0 - 1 = -1,
    // which wraps to 4, the last.
    std::ptrdiff_t i = at == order.end() ? (next ? -1 : 0) : at - order.begin();
    // In C++ the remainder of a negative number is not positive, so `n` is added and the remainder
    // taken again: -1 % 5 is -1, and (-1 + 5) % 5 is 4.
    i = ((next ? i + 1 : i - 1) % n + n) % n;
    QWidget* target = order[static_cast<std::size_t>(i)];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The footer buttons lie outside the scroll area, so only a control of the page is scrolled
    // into view.
    if (content->isAncestorOf(target)) content_area->ensureWidgetVisible(target, 0, 0);
    return true;
}

void ConverterApp::_focus_page() {
    // After the page's widgets are shown, which their layouts do next. A page
    // that put the focus somewhere (step 2's single name) keeps it; otherwise
    // the keyboard starts at the page's first control.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QWidget* focus = focusWidget();
            if (focus && content->isAncestorOf(focus)) return;
            const std::vector<QWidget*> stops = tab_stops(content);
            if (!stops.empty()) stops.front()->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void ConverterApp::_build_header() {
    QWidget* root = centralWidget();
    auto* header = ui::frame(root, QColor(palette::BRAND_DARK));
    header->setObjectName(QStringLiteral("header"));
    header->setFixedHeight(HEADER_HEIGHT);
    auto* row = ui::row_layout(header);
    const QColor band(palette::BRAND_DARK);

    ui::line_up(row,
                ui::label(header, QStringLiteral("Kestrune"), ui::arial(13, true),
                          QColor(palette::WHITE), band),
                ui::space(18, 8));
    ui::line_up(row, ui::label(header, QStringLiteral("Inventory Converter"), ui::arial(10),
                               QColor(palette::HEADER_SUBTITLE), band));
    row->addStretch(1);

    step_dots = ui::frame(header, band);
    step_dots->setObjectName(QStringLiteral("stepDots"));
    auto* dots = ui::row_layout(step_dots);
    for (int i = 0; i < 4; ++i) {
        QLabel* dot = ui::label(step_dots, QStringLiteral("●"), ui::arial(8),
                                QColor(palette::DOT_UNLIT), band);
        ui::line_up(dots, dot, ui::space(2, 0));
        // Kept in step order, because _set_step() lights the dots by their index.
        _dot_labels.push_back(dot);
    }
    ui::line_up(row, step_dots, ui::space(6, 0));

    step_lbl = ui::label(header, QStringLiteral("Step 1 of 4"), ui::arial(9),
                         QColor(palette::STEP_LABEL), band);
    step_lbl->setObjectName(QStringLiteral("stepLabel"));
    ui::line_up(row, step_lbl, ui::space(20, 0));
    // Large system text (150 %) needs more than the band's usual height.
    header->setFixedHeight(std::max(HEADER_HEIGHT, row->sizeHint().height()));

    root->layout()->addWidget(header);
}

void ConverterApp::_build_footer() {
    QWidget* root = centralWidget();
    const QColor band(palette::DIVIDER);
    auto* footer = ui::frame(root, band);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setFixedHeight(FOOTER_HEIGHT);
    auto* row = ui::row_layout(footer);

    btn_back =
        ui::flat_button(footer, QStringLiteral("← Back"), ui::arial(9),
                        {QColor(palette::TEXT_DARK), QColor(palette::BUTTON_GREY), 18, 6}, false);
    btn_back->setObjectName(QStringLiteral("backButton"));
    ui::keyboard(btn_back, QStringLiteral("Back"), QKeySequence(Qt::ALT | Qt::Key_B));
    ui::on_click(btn_back, [this] { _back(); });
    ui::line_up(row, btn_back, ui::space(14, 10));

    QLabel* status = ui::label(footer, QString(), ui::arial(8), QColor(palette::TEXT_GREY), band);
    status->setObjectName(QStringLiteral("statusLabel"));
    status_var.set(QStringLiteral("Load a spreadsheet to begin."));
    // From here on each status_var.set() shows in this label, including those the pages make
    // through `ctx_`.
    status_var.bind(status);
    ui::line_up(row, status, ui::space(8, 0));
    row->addStretch(1);

    btn_next =
        ui::flat_button(footer, QStringLiteral("Next →"), ui::arial(9, true),
                        {QColor(palette::WHITE), QColor(palette::BRAND_ACCENT), 22, 6}, true);
    btn_next->setObjectName(QStringLiteral("nextButton"));
    ui::keyboard(btn_next, QStringLiteral("Next"), QKeySequence(Qt::ALT | Qt::Key_N));
    ui::on_click(btn_next, [this] { _next(); });
    // Called between the stretch and "Next →", so the bar and the Cancel button stand at the
    // right, just before it.
    _build_work_footer(footer, row);
    ui::line_up(row, btn_next, ui::space(14, 10));
    footer->setFixedHeight(std::max(FOOTER_HEIGHT, row->sizeHint().height()));

    root->layout()->addWidget(footer);
}

void ConverterApp::_build_work_footer(QWidget* footer, QHBoxLayout* row) {
    work_bar = new QProgressBar(footer);
    work_bar->setObjectName(QStringLiteral("workProgress"));
    work_bar->setAccessibleName(QStringLiteral("Progress"));
    work_bar->setTextVisible(false);
    work_bar->setFixedSize(160, 14);
    ui::line_up(row, work_bar, ui::space(8, 0));
    // The click is connected in the constructor, because `work_` does not exist yet while the
    // footer is built. Escape presses the button as well.
    btn_cancel =
        ui::flat_button(footer, QStringLiteral("Cancel"), ui::arial(9),
                        {QColor(palette::TEXT_DARK), QColor(palette::BUTTON_GREY), 18, 6}, true);
    btn_cancel->setObjectName(QStringLiteral("cancelButton"));
    ui::keyboard(btn_cancel, QStringLiteral("Cancel"), QKeySequence(Qt::Key_Escape));
    ui::line_up(row, btn_cancel, ui::space(6, 10));
}

void ConverterApp::_set_step(int n, const QString& next_label) {
    current_page_ = n;
    step_lbl->setText(QStringLiteral("Step %1 of 4").arg(n));
    btn_back->setEnabled(n > 1);
    btn_next->setText(next_label);
    // Pages can reach this button through `ctx_`, so its text, state and colours are set afresh
    // for every step instead of carrying over from the last page.
    btn_next->setEnabled(true);
    ui::set_button_colours(btn_next, QColor(palette::WHITE), QColor(palette::BRAND_ACCENT));
    for (int i = 0; i < static_cast<int>(_dot_labels.size()); ++i) {
        // On step 2 the dots 0 and 1 are white and the other two stay unlit.
        ui::set_colours(_dot_labels[i], i < n ? QColor(palette::WHITE) : QColor(palette::DOT_UNLIT),
                        QColor(palette::BRAND_DARK));
    }
}

void ConverterApp::_clear() {
    empty_layout(content->layout());
    // Only direct children are listed, because deleting a page deletes everything in it. A list of
    // all descendants would hold pointers to widgets already gone. The layout of `content` stays
    // for the next page.
    for (QWidget* w : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete w;
}

// Leaves without calling the page's validate(). Choices that are only stored there, such as the
// lists of step 3, are dropped with the page, while ticks kept in `state_` remain.
void ConverterApp::_back() {
    if (current_page_ <= 1) return;
    (this->*STEPS[static_cast<std::size_t>(current_page_)].back)();
}

void ConverterApp::_next() {
    if (current_page_ < 1) return;
    (this->*STEPS[static_cast<std::size_t>(current_page_)].next)();
}

ScrollablePanel ConverterApp::_make_scrollable(QWidget* parent, std::optional<int> height) {
    const QColor page_bg(palette::PAGE_BG);
    QFrame* outer = ui::frame(parent, page_bg, true);
    auto* layout = ui::row_layout(outer);

    auto* canvas = new ScrollCanvas(height, outer);
    layout->addWidget(canvas, 1);

    auto* inner = ui::frame(canvas->viewport(), page_bg);
    // The inner frame keeps its natural size; the canvas follows its size
    // changes with the scroll region.
    ui::column_layout(inner)->setSizeConstraint(QLayout::SetFixedSize);
    canvas->setWidget(inner);
    // The caller places the outer frame in its page and adds its rows to the column layout of the
    // inner one, as ColumnPage::_build_mapping_rows() does.
    return {outer, canvas, inner};
}

}  // namespace kestrune
