// Step 4's line on what changed since the last master written for a register
// of this kind, worked out unasked, with a button to the changes themselves.
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <memory>

#include "conversion/export_history.hpp"
#include "conversion/master_compare.hpp"
#include "converter/comparison_window.hpp"
#include "converter/file_path.hpp"
#include "converter/palette.hpp"
#include "converter/profile_session.hpp"
#include "converter/qt_text.hpp"
#include "converter/summary_page.hpp"
#include "converter/ui_style.hpp"
#include "readers/io/source_file.hpp"

namespace kestrune {

// Builds the row hidden, then starts a background job that compares the earlier master with the
// present conversion; the job's completion handler fills in the text, connects the button and
// shows the row. With no earlier export recorded for these headers, no widget is made and no job
// starts.
void SummaryPage::_build_history_line() {
    const std::optional<ExportRecord> last =
        last_export_for(file_system_path(ctx_.profiles.folder()), state_.src_headers);
    if (!last) return;

    const QColor page_bg(palette::PAGE_BG);
    QFrame* row = ui::frame(this, page_bg);
    row->setObjectName(QStringLiteral("historyRow"));
    auto* line = ui::row_layout(row);
    QLabel* text =
        ui::label(row, QString(), ui::arial(9, true), QColor(palette::BRAND_DARK), page_bg);
    text->setObjectName(QStringLiteral("historyLine"));
    ui::line_up(line, text, {0, 10, 0, 0});
    QPushButton* open =
        ui::flat_button(row, QStringLiteral("Show the changes…"), ui::arial(8),
                        {QColor(palette::TEXT_DARK), QColor(palette::BUTTON_GREY), 10, 4}, true);
    open->setObjectName(QStringLiteral("historyCompareButton"));
    ui::line_up(line, open);
    line->addStretch(1);
    // Shown once the counts are in; a master that cannot be read leaves no line.
    row->hide();
    ui::stack(column(), row, ui::space_v(8, 0), ui::Place::fill);

    // One slot shared by both closures: the job stores its result in the inner pointer, which
    // stays null until then, and the completion handler reads it.
    auto comparison = std::make_shared<std::shared_ptr<const MasterComparison>>();
    // The job takes what it needs by value, so it touches neither the page nor state_, which may
    // change or go away while it runs.
    const auto compare = [comparison, old_path = last->master_path,
                          conversion = state_._conversion](WorkProgress& progress) {
        SourceTable old_master = read_inventory_master(old_path);
        progress.check();
        *comparison = std::make_shared<const MasterComparison>(
            compare_masters(std::move(old_master), inventory_table(conversion->rows)));
    };
    // The page can be closed or rebuilt before the job ends, so page and row are checked first.
    // `text` and `open` are plain pointers because they are built inside row and live as long as
    // it does. An outcome other than done also returns here, before the result slot, which may
    // still be null, is dereferenced.
    const auto show = [page = QPointer<SummaryPage>(this), row = QPointer<QFrame>(row), text, open,
                       comparison, record = *last](const WorkOutcome& outcome) {
        if (!page || !row || outcome.kind != WorkOutcome::Kind::done) return;
        const QString old_path = QString::fromLocal8Bit(record.master_path);
        text->setText(
            to_qstring(since_text(record.written_at, file_display_name(record.master_path),
                                  change_counts(**comparison))));
        // The click handler holds its own reference to the comparison, which keeps the result
        // alive for later clicks after the job's closures are gone.
        ui::on_click(open, [page, comparison = *comparison, old_path] {
            if (!page) return;
            show_comparison(&page->ctx_.window, page->ctx_.dialogs, comparison, old_path,
                            page->_dialog_folder(),
                            file_system_path(page->state_.src_file_path.value()));
        });
        row->show();
    };
    ctx_.work.start(QStringLiteral("Comparing with the last master"), compare, show);
}

}  // namespace kestrune
