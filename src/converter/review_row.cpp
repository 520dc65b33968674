// Step 4's review: "Review N problems…" and "Compare with a previous
// master…" under the summary, the dialogs they open, and the tooltips that
// name the problems of each facility to review.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <memory>
#include <unordered_map>

#include "conversion/master_compare.hpp"
#include "converter/converter_app.hpp"
#include "converter/file_path.hpp"
#include "converter/palette.hpp"
#include "converter/qt_text.hpp"
#include "converter/row_table_dialog.hpp"
#include "converter/ui_style.hpp"
#include "text/number_text.hpp"
#include "workbook/comparison_csv.hpp"
#include "workbook/problems_csv.hpp"

namespace kestrune {

namespace {

// A path as the file system names it.
std::string local_path(const QString& path) { return file_system_path(path); }

// A tooltip names at most this many rows of one kind.
constexpr std::size_t TIP_ROWS = 10;

// One facility's problems as its tooltip lists them.
struct FacilityProblems {
    ProblemCounts counts{};
    std::array<std::vector<std::size_t>, PROBLEM_KINDS.size()> rows;
};

std::unordered_map<std::string_view, FacilityProblems> problems_by_facility(
    const std::vector<Problem>& problems) {
    std::unordered_map<std::string_view, FacilityProblems> out;
    for (const Problem& p : problems) {
        FacilityProblems& f = out[p.asset];
        const auto k = static_cast<std::size_t>(p.kind);
        ++f.counts[k];
        // A row with two blank key fields is named once.
        std::vector<std::size_t>& rows = f.rows[k];
        if (rows.size() < TIP_ROWS && (rows.empty() || rows.back() != p.source_row))
            rows.push_back(p.source_row);
    }
    return out;
}

// "Unmapped mandatory fields: OEM" and "duplicate_serial (3): rows 2, 4, 9",
// one line each, for what makes a facility one to review.
QString review_tip(const ConversionSummary& summary, const FacilityProblems* problems) {
    QStringList lines;
    if (summary.unmapped_warning)
        lines << QStringLiteral("Unmapped mandatory fields: ") + to_qstring(summary.unmapped);
    for (std::size_t k = 0; problems && k < PROBLEM_KINDS.size(); ++k) {
        if (problems->counts[k] == 0) continue;
        QStringList rows;
        for (std::size_t r : problems->rows[k]) rows << QString::number(r);
        const bool more = problems->counts[k] > problems->rows[k].size();
        lines << QStringLiteral("%1 (%2): row%3 %4%5")
                     .arg(to_qstring(problem_kind_name(PROBLEM_KINDS[k])))
                     .arg(problems->counts[k])
                     .arg(rows.size() == 1 && !more ? "" : "s", rows.join(QStringLiteral(", ")),
                          more ? QStringLiteral(", …") : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

void name_review_problems(QWidget* page, const ConversionSummary& summary,
                          const std::vector<Problem>& problems) {
    const auto by_facility = problems_by_facility(problems);
    const auto rows = page->findChildren<QFrame*>(QStringLiteral("summaryRow"));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const FacilitySummary& f = summary.facilities[static_cast<std::size_t>(i)];
        if (f.ready) continue;
        const auto found = by_facility.find(f.asset);
        rows[i]->setToolTip(
            review_tip(summary, found == by_facility.end() ? nullptr : &found->second));
    }
}

SaveFileRequest csv_request(const QString& title, const char* file_name) {
    SaveFileRequest req;
    req.title = title;
    req.default_suffix = QStringLiteral("csv");
    req.filter = QStringLiteral("CSV UTF-8 (*.csv)");
    req.initial_path = QDir(QDir::homePath()).filePath(QString::fromLatin1(file_name));
    return req;
}

void show_problem_rows(QWidget* parent, Dialogs& dialogs,
                       std::shared_ptr<const std::vector<Problem>> problems,
                       const ConversionSummary& summary, std::string keep_intact) {
    RowTableContent content;
    content.name = QStringLiteral("problemDialog");
    content.title = QStringLiteral("Problem rows");
    content.description = QStringLiteral(
        "Each problem of each row, by the row's number in the register as Excel shows it. The "
        "workbook is written as it is; this list is shown and saved apart.");
    content.rows = problem_csv_rows(*problems);
    content.rows_data = problems;
    content.numeric_columns = {1};
    content.kind_column = 0;
    for (ProblemKind kind : PROBLEM_KINDS) content.kinds.push_back(problem_kind_name(kind));
    content.facility_column = 2;
    for (const FacilitySummary& f : summary.facilities) content.facilities.push_back(f.asset);
    content.counts = [problems](const std::string* facility) {
        ProblemCounts counts{};
        for (const Problem& p : *problems)
            if (!facility || p.asset == *facility) ++counts[static_cast<std::size_t>(p.kind)];
        return to_qstring(problem_counts_text(counts));
    };
    content.save_request = csv_request(QStringLiteral("Save problem rows as…"), "problem_rows.csv");
    content.keep_intact = std::move(keep_intact);
    show_row_table(parent, dialogs, std::move(content));
}

// "Rows: 1 added, 0 removed, 2 changed, 40 unchanged; unpaired 0 old, 0 new".
QString changes_text(const FacilityChanges& f) {
    return QStringLiteral(
               "Rows: %1 added, %2 removed, %3 changed, %4 unchanged; unpaired %5 old, "
               "%6 new")
        .arg(f.added)
        .arg(f.removed)
        .arg(f.changed)
        .arg(f.unchanged)
        .arg(f.unpaired_old)
        .arg(f.unpaired_new);
}

void show_comparison(QWidget* parent, Dialogs& dialogs,
                     std::shared_ptr<const MasterComparison> comparison, const QString& old_path,
                     std::string keep_intact) {
    RowTableContent content;
    content.name = QStringLiteral("compareDialog");
    content.title = QStringLiteral("Changes since %1").arg(QFileInfo(old_path).fileName());
    content.description =
        QStringLiteral(
            "%1 (%2 rows) against the rows of this conversion (%3 rows). Rows pair by Asset and "
            "Serial Number where the serial is unique, else by Asset, Physical Location, Make "
            "and Model / Version; where that still leaves a choice they are listed as unpaired.")
            .arg(QDir::toNativeSeparators(old_path),
                 to_qstring(text::with_thousands(comparison->old_master.row_count())),
                 to_qstring(text::with_thousands(comparison->new_master.row_count())));
    content.rows = comparison_csv_rows(*comparison);
    content.rows_data = comparison;
    content.numeric_columns = {2, 3};
    content.kind_column = 0;
    content.kinds.assign(CHANGE_KINDS.begin(), CHANGE_KINDS.end());
    content.facility_column = 1;
    for (const FacilityChanges& f : comparison->facilities) content.facilities.push_back(f.asset);
    content.counts = [comparison](const std::string* facility) {
        const auto& all = comparison->facilities;
        if (!facility) return changes_text(total_of(all, {}));
        const auto f = std::find_if(all.begin(), all.end(),
                                    [&](const FacilityChanges& c) { return c.asset == *facility; });
        return changes_text(*f);
    };
    content.save_request = csv_request(QStringLiteral("Save changes as…"), "master_changes.csv");
    content.keep_intact = std::move(keep_intact);
    show_row_table(parent, dialogs, std::move(content));
}

}  // namespace

void ConverterApp::_build_review_row(QWidget* page, const ConversionSummary& summary,
                                     std::vector<Problem> problems) {
    name_review_problems(page, summary, problems);
    auto shared = std::make_shared<const std::vector<Problem>>(std::move(problems));
    const QColor page_bg(palette::PAGE_BG);
    QFrame* row = ui::frame(page, page_bg);
    auto* line = ui::row_layout(row);
    if (!shared->empty()) {
        const QString text = shared->size() == 1
                                 ? QStringLiteral("Review 1 problem…")
                                 : QStringLiteral("Review %1 problems…").arg(shared->size());
        QPushButton* review =
            ui::flat_button(row, text, ui::arial(9, true),
                            {QColor(palette::WHITE), QColor(palette::AMBER_FG), 12, 5}, true);
        review->setObjectName(QStringLiteral("reviewProblemsButton"));
        ui::on_click(review, [this, shared, summary] {
            show_problem_rows(this, dialogs(), shared, summary, local_path(src_file_path.value()));
        });
        ui::line_up(line, review, {0, 10, 0, 0});
    }
    QPushButton* compare =
        ui::flat_button(row, QStringLiteral("Compare with a previous master…"), ui::arial(9, true),
                        {QColor(palette::WHITE), QColor(palette::BRAND_MID), 12, 5}, true);
    compare->setObjectName(QStringLiteral("compareMasterButton"));
    ui::on_click(compare, [this] { _compare_with_master(); });
    ui::line_up(line, compare);
    line->addStretch(1);
    ui::stack(static_cast<QVBoxLayout*>(page->layout()), row, ui::space_v(12, 0), ui::Place::fill);
}

void ConverterApp::_compare_with_master() {
    OpenFileRequest req;
    req.title = QStringLiteral("Select a previous inventory master");
    req.filters = {QStringLiteral("Excel Workbook (*.xlsx)"), QStringLiteral("All files (*.*)")};
    req.initial_path = previous_master_path.value_or(QString());
    const std::optional<QString> path = dialogs().open_file(this, req);
    if (!path || path->isEmpty()) return;

    ui::BusyCursor busy;
    std::shared_ptr<const MasterComparison> comparison;
    try {
        comparison = std::make_shared<const MasterComparison>(
            compare_masters(read_inventory_master(local_path(*path)), inventory_table(_conversion.rows)));
    } catch (const std::exception& e) {
        busy.end();
        dialogs().error(this, QStringLiteral("Compare Failed"), QString::fromUtf8(e.what()));
        return;
    }
    busy.end();
    show_comparison(this, dialogs(), std::move(comparison), *path,
                    local_path(src_file_path.value()));
}

}  // namespace kestrune
