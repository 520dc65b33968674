// Step 4's review: "Review N problems…", "Compare with a previous
// master…" under the summary, the dialogs they open, and the tooltips that
// name the problems of each facility to review.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <exception>
#include <memory>
#include <unordered_map>

#include "conversion/master_compare.hpp"
#include "converter/file_path.hpp"
#include "converter/palette.hpp"
#include "converter/profile_session.hpp"
#include "converter/qt_text.hpp"
#include "converter/row_table_dialog.hpp"
#include "converter/summary_page.hpp"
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
    // Goes on counting after `rows` has reached TIP_ROWS, so the tooltip can give the full number.
    ProblemCounts counts{};
    // Indexed by the numeric value of ProblemKind, as `counts` is. review_tip reads both by
    // position in PROBLEM_KINDS, so the order of that list must match the enum's values.
    std::array<std::vector<std::size_t>, PROBLEM_KINDS.size()> rows;
};

// Groups the problems in one pass, making an entry the first time an asset is met. The keys are
// views that own no text, so `problems` must outlive the map.
std::unordered_map<std::string_view, FacilityProblems> problems_by_facility(
    const std::vector<Problem>& problems) {
    std::unordered_map<std::string_view, FacilityProblems> out;
    for (const Problem& p : problems) {
        FacilityProblems& f = out[p.asset];
        const auto k = static_cast<std::size_t>(p.kind);
        ++f.counts[k];
        // A row with two blank key fields is named once.
        std::vector<std::size_t>& rows = f.rows[k];
        // Comparing with the last row alone is enough while the problems of one row follow each
        // other: rows 2, 2, 4 of one kind are kept as 2, 4. Once ten rows are held, further ones
        // are counted but not named.
        if (rows.size() < TIP_ROWS && (rows.empty() || rows.back() != p.source_row))
            rows.push_back(p.source_row);
    }
    return out;
}

// "Unmapped mandatory fields: OEM" and "Duplicate serial (3): rows 2, 4, 9",
// one line each, for what makes a facility one to review.
QString review_tip(const ConversionSummary& summary, const FacilityProblems* problems) {
    // `problems` is null for a facility with no problem rows; the loop below then does not run and
    // the tip holds at most the line on unmapped fields, which concerns the whole conversion.
    QStringList lines;
    if (summary.unmapped_warning)
        lines << QStringLiteral("Unmapped mandatory fields: ") + to_qstring(summary.unmapped);
    for (std::size_t k = 0; problems && k < PROBLEM_KINDS.size(); ++k) {
        if (problems->counts[k] == 0) continue;
        QStringList rows;
        for (std::size_t r : problems->rows[k]) rows << QString::number(r);
        // With 12 problems on 12 different rows, ten are named and 12 > 10 adds the ", …". The
        // singular "row" needs exactly one named row and nothing left out.
        const bool more = problems->counts[k] > problems->rows[k].size();
        lines << QStringLiteral("%1 (%2): row%3 %4%5")
                     .arg(to_qstring(problem_kind_words(PROBLEM_KINDS[k]).title))
                     .arg(to_qstring(text::with_thousands(problems->counts[k])))
                     .arg(rows.size() == 1 && !more ? "" : "s", rows.join(QStringLiteral(", ")),
                          more ? QStringLiteral(", …") : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

// Sets the tooltips on rows the page has already built, finding them by object name; a change to
// the name "summaryRow" must be made here too.
void name_review_problems(QWidget* page, const ConversionSummary& summary,
                          const std::vector<Problem>& problems) {
    const auto by_facility = problems_by_facility(problems);
    const auto rows = page->findChildren<QFrame*>(QStringLiteral("summaryRow"));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Rows and facilities are paired by position alone: the page must have made one row for
        // each facility, in the order of summary.facilities, or the tips land on the wrong rows
        // and the index may run past the end.
        const FacilitySummary& f = summary.facilities[static_cast<std::size_t>(i)];
        if (f.ready) continue;
        // A facility can be one to review without any problem row of its own, when only unmapped
        // fields hold it back, so a missing entry is passed on as null.
        const auto found = by_facility.find(f.asset);
        rows[i]->setToolTip(
            review_tip(summary, found == by_facility.end() ? nullptr : &found->second));
    }
}

// The save dialog's starting values, shared by both tables. The file name is read as Latin-1, so
// keep it to plain ASCII.
SaveFileRequest csv_request(const QString& title, const QString& folder, const char* file_name) {
    SaveFileRequest req;
    req.title = title;
    req.default_suffix = QStringLiteral("csv");
    req.filter = QStringLiteral("CSV UTF-8 (*.csv)");
    req.initial_path = QDir(folder).filePath(QString::fromLatin1(file_name));
    return req;
}

// Fills in the general row table for the problem list. Both the content and its `counts` function
// hold a share of the list, so it lives as long as the dialog needs it, even if the page moves on
// to another conversion.
void show_problem_rows(QWidget* parent, Dialogs& dialogs,
                       std::shared_ptr<const std::vector<Problem>> problems,
                       const ConversionSummary& summary, const QString& folder,
                       std::string keep_intact) {
    RowTableContent content;
    content.name = QStringLiteral("problemDialog");
    content.title = QStringLiteral("Problem rows");
    content.description = QStringLiteral(
        "Each problem of each row, by the row's number in the register as Excel shows it. The "
        "workbook is written as it is; this list is shown and saved apart.");
    content.rows = problem_csv_rows(*problems);
    content.rows_data = problems;
    // Column positions here and below count from 0 in the rows made by problem_csv_rows: kind, row
    // number, facility. A change in that order has to be followed here.
    content.numeric_columns = {1};
    content.kind_column = 0;
    // The three lists are filled together so that one index gives a kind's name, title and
    // explanation.
    for (ProblemKind kind : PROBLEM_KINDS) {
        content.kinds.push_back(problem_kind_name(kind));
        content.kind_titles.push_back(problem_kind_words(kind).title);
        content.kind_explanations.push_back(problem_kind_words(kind).explanation);
    }
    content.facility_column = 2;
    for (const FacilitySummary& f : summary.facilities) content.facilities.push_back(f.asset);
    // Counts afresh at each call by going through the whole list. A null facility stands for all
    // of them.
    content.counts = [problems](const std::string* facility) {
        ProblemCounts counts{};
        for (const Problem& p : *problems)
            if (!facility || p.asset == *facility) ++counts[static_cast<std::size_t>(p.kind)];
        return to_qstring(problem_counts_text(counts));
    };
    content.save_request =
        csv_request(QStringLiteral("Save problem rows as…"), folder, "problem_rows.csv");
    content.keep_intact = std::move(keep_intact);
    show_row_table(parent, dialogs, std::move(content));
}

// "Rows: 1 added, 0 removed, 2 changed, 40 unchanged; unpaired 0 old, 0 new".
QString changes_text(const FacilityChanges& f) {
    // Each arg() fills the lowest marker left, so the calls must stay in the order of the numbers
    // in the text.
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

// The counterpart of show_problem_rows for a comparison, with the same table dialog. The content
// and its `counts` function share ownership of the comparison, so the caller need not keep it.
void show_comparison(QWidget* parent, Dialogs& dialogs,
                     std::shared_ptr<const MasterComparison> comparison, const QString& old_path,
                     const QString& folder, std::string keep_intact) {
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
    // Positions in the rows made by comparison_csv_rows, counted from 0: kind first, then
    // facility, then two numeric columns.
    content.numeric_columns = {2, 3};
    content.kind_column = 0;
    content.kinds.assign(CHANGE_KINDS.begin(), CHANGE_KINDS.end());
    content.facility_column = 1;
    for (const FacilityChanges& f : comparison->facilities) content.facilities.push_back(f.asset);
    content.counts = [comparison](const std::string* facility) {
        const auto& all = comparison->facilities;
        // No facility chosen means the sum over all of them; one that is not in the comparison
        // gives an empty text and not a row of zeros.
        if (!facility) return changes_text(total_of(all, {}));
        const auto f = std::find_if(all.begin(), all.end(),
                                    [&](const FacilityChanges& c) { return c.asset == *facility; });
        return f == all.end() ? QString() : changes_text(*f);
    };
    content.save_request =
        csv_request(QStringLiteral("Save changes as…"), folder, "master_changes.csv");
    content.keep_intact = std::move(keep_intact);
    show_row_table(parent, dialogs, std::move(content));
}

}  // namespace

// Adds the tooltips and the row of review buttons under the summary. The summary rows must be on
// the page before this is called, because name_review_problems looks them up there, and a
// conversion must be present, since its problem list is read straight away.
void SummaryPage::_build_review_row(const ConversionSummary& summary) {
    QWidget* page = this;
    // The conversion's own list, kept alive with it while a dialog shows it.
    const std::shared_ptr<const std::vector<Problem>> shared(state_._conversion,
                                                             &state_._conversion->problems);
    name_review_problems(page, summary, *shared);
    const QColor page_bg(palette::PAGE_BG);
    QFrame* row = ui::frame(page, page_bg);
    auto* line = ui::row_layout(row);
    // Without problems there is nothing to review and that button is left out; the comparison is
    // offered either way.
    if (!shared->empty()) {
        const QString text =
            QStringLiteral("Review %1…")
                .arg(to_qstring(text::counted(shared->size(), "problem", "problems")));
        QPushButton* review =
            ui::flat_button(row, text, ui::arial(9, true),
                            {QColor(palette::WHITE), QColor(palette::AMBER_FG), 12, 5}, true);
        review->setObjectName(QStringLiteral("reviewProblemsButton"));
        // `summary` is only a reference in this function, so the handler keeps a copy of its own
        // for clicks that come after the function has returned. The folder and the source path are
        // read at the click and follow later changes.
        ui::on_click(review, [this, shared, summary] {
            show_problem_rows(&ctx_.window, ctx_.dialogs, shared, summary, _dialog_folder(),
                              local_path(state_.src_file_path.value()));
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
    ui::stack(column(), row, ui::space_v(12, 0), ui::Place::fill);
}

// Picks the old master, then hands ctx_.work two functions: one reads and compares without
// touching the page, the other shows the result or the failure. They meet only in a shared holder.
void SummaryPage::_compare_with_master() {
    OpenFileRequest req;
    req.title = QStringLiteral("Select a previous inventory master");
    req.filters = {QStringLiteral("Excel Workbook (*.xlsx)"), QStringLiteral("All files (*.*)")};
    // The master a profile was taken from is the likeliest one to compare with, so it is proposed
    // first; otherwise the dialog starts in the usual folder.
    req.initial_path = ctx_.profiles.previous_master_path.value_or(_dialog_folder());
    const std::optional<QString> path = ctx_.dialogs.open_file(&ctx_.window, req);
    if (!path || path->isEmpty()) return;

    // Against the rows of the conversion shown, which the work keeps alive.
    auto comparison = std::make_shared<std::shared_ptr<const MasterComparison>>();
    // Captures the conversion itself and not the page, so a page closed or a conversion replaced
    // meanwhile does not pull the rows away from the work. The holder is filled only at the very
    // end, once the comparison is complete.
    const auto compare = [comparison, old_path = local_path(*path),
                          conversion = state_._conversion](WorkProgress& progress) {
        SourceTable old_master = read_inventory_master(old_path);
        // Stands between the two long parts, reading the workbook and comparing it, so the work
        // reports in before the second begins.
        progress.check();
        *comparison = std::make_shared<const MasterComparison>(
            compare_masters(std::move(old_master), inventory_table(conversion->rows)));
    };
    const auto show = [page = QPointer<SummaryPage>(this), comparison,
                       old_path = *path](const WorkOutcome& outcome) {
        // The page may have been destroyed while the work ran; its context is reached through it,
        // so this test must come first.
        if (!page) return;
        WizardContext& ctx = page->ctx_;
        if (outcome.kind == WorkOutcome::Kind::cancelled) {
            ctx.status_var.set(QStringLiteral("Comparison cancelled."));
            return;
        }
        if (outcome.kind == WorkOutcome::Kind::failed) {
            ctx.dialogs.error(&ctx.window, QStringLiteral("Compare Failed"), outcome.error);
            return;
        }
        // Moving the result out empties the holder and leaves the dialog as its owner. Only a
        // successful outcome gets here, so the holder has been filled.
        show_comparison(&ctx.window, ctx.dialogs, std::move(*comparison), old_path,
                        page->_dialog_folder(), local_path(ctx.state.src_file_path.value()));
    };
    ctx_.work.start(QStringLiteral("Comparing"), compare, show);
}

void SummaryPage::_build_save_profile_button() {
    QPushButton* save =
        ui::flat_button(this, QStringLiteral("Save profile…"), ui::arial(8),
                        {QColor(palette::TEXT_DARK), QColor(palette::BUTTON_GREY), 10, 4}, true);
    save->setObjectName(QStringLiteral("saveProfileButton"));
    ui::on_click(save, [this] { _save_profile_as(); });
    ui::stack(column(), save, ui::space_v(8, 0));
}

// Saves the current choices to a file the user names, apart from the automatic profile written
// with an export. The writing goes through ctx_.work, as the comparison does.
void SummaryPage::_save_profile_as() {
    const QFileInfo source(state_.src_file_path.value());
    SaveFileRequest req;
    req.title = QStringLiteral("Save profile as…");
    req.default_suffix = QStringLiteral("json");
    req.filter = QStringLiteral("Profile (*.json)");
    // The proposal lies beside the register. Only the last suffix is dropped: "november.csv" gives
    // "november_profile.json" and "site.v2.xlsx" gives "site.v2_profile.json".
    req.initial_path =
        source.dir().filePath(source.completeBaseName() + QStringLiteral("_profile.json"));
    const std::optional<QString> path = ctx_.dialogs.save_file(&ctx_.window, req);
    if (!path || path->isEmpty()) return;
    // The profile is made here, before the work starts, so what is saved are the choices at the
    // moment of the request, whatever the user changes while it is being written.
    const auto save = [file = local_path(*path), profile = ProfileSession::profile_of(state_),
                       source = local_path(state_.src_file_path.value())](WorkProgress& progress) {
        progress.check();
        save_profile(file, profile, source);
    };
    const auto report = [page = QPointer<SummaryPage>(this),
                         shown = *path](const WorkOutcome& outcome) {
        // A cancelled save is passed over in silence, where a cancelled comparison leaves a note
        // in the status line.
        if (!page || outcome.kind == WorkOutcome::Kind::cancelled) return;
        WizardContext& ctx = page->ctx_;
        if (outcome.kind == WorkOutcome::Kind::failed) {
            ctx.dialogs.error(&ctx.window, QStringLiteral("Profile Not Saved"),
                              QStringLiteral("Could not save the profile:\n") + outcome.error);
            return;
        }
        ctx.status_var.set(QStringLiteral("Profile saved → %1").arg(shown));
    };
    ctx_.work.start(QStringLiteral("Saving the profile"), save, report);
}

}  // namespace kestrune
