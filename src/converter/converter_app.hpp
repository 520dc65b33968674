#pragma once
// The wizard's one window: its state, the shell around the four step pages,
// and the page operations. Each step page's methods live in a file of their
// own beside this one (load_page.cpp, facility_page.cpp, column_page.cpp,
// summary_page.cpp); the shell is converter_app.cpp.
#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "build_info.hpp"
#include "conversion/choices.hpp"
#include "conversion/facility_stats.hpp"
#include "conversion/conversion.hpp"
#include "conversion/problem_review.hpp"
#include "conversion/profile.hpp"
#include "converter/bound.hpp"
#include "converter/dialogs.hpp"
#include "converter/remembered.hpp"
#include "converter/sheet_choice.hpp"
#include "converter/work_runner.hpp"
#include "matching/column_map.hpp"
#include "readers/source_table.hpp"

namespace kestrune {

inline constexpr const char* APP_TITLE = "Kestrune Inventory Converter";
inline constexpr const char* APP_VERSION = VERSION;

// What _make_scrollable returns: the outer frame, the canvas and the inner frame.
struct ScrollablePanel {
    QFrame* outer;
    QScrollArea* canvas;
    QWidget* inner;
};

class ConverterApp : public QMainWindow {
    Q_OBJECT
  public:
    explicit ConverterApp(Dialogs& dialogs, QWidget* parent = nullptr);
    // Work still running is stopped first: it reads the state below.
    ~ConverterApp() override;

    // ---- wizard state, in construction order ----
    BoundText src_file_path;
    std::optional<SourceTable> src_df;
    ReadChoices src_read;  // how src_df was read: sheet, header row, encoding
    std::vector<std::string> src_headers;
    std::optional<std::string> fac_col;
    int fac_confidence = 0;
    FacilityMap fac_map;
    // Listed facility text -> its name entry, in order of first listing; a
    // text listed twice keeps the later row's entry.
    std::vector<std::pair<std::string, std::unique_ptr<BoundText>>> _fac_vars;
    std::vector<std::string> _fac_unique;
    BoundText single_fac;
    ColumnMap col_map;
    std::vector<std::pair<std::string, std::unique_ptr<BoundText>>> col_vars;    // field -> list
    std::vector<std::pair<std::string, std::unique_ptr<BoundFlag>>> carry_vars;  // column -> box
    BoundText out_path_var;
    Conversion _conversion;  // the rows built on entering step 4, their figures and problems
    std::vector<std::string> _keep_optional;
    int current_page = 0;

    // ---- widgets the shell and the pages reach ----
    QWidget* content = nullptr;
    QLabel* step_lbl = nullptr;
    QFrame* step_dots = nullptr;
    std::vector<QLabel*> _dot_labels;
    QPushButton* btn_back = nullptr;
    QPushButton* btn_next = nullptr;
    BoundText status_var;
    QFrame* load_info_frame = nullptr;
    QLabel* load_info_lbl = nullptr;
    // The footer's progress bar and Cancel, shown while `work` runs.
    QProgressBar* work_bar = nullptr;
    QPushButton* btn_cancel = nullptr;
    WorkRunner* work = nullptr;
    std::optional<TriedSource> _tried;  // the file last tried on step 1 (sheet_choice.cpp)
    QFrame* read_choice_frame = nullptr;

    // ---- shell (converter_app.cpp) ----
    void _build_header();
    void _build_footer();
    void _set_step(int n, const QString& next_label = QStringLiteral("Next →"));
    void _clear();
    void _back();
    void _next();
    ScrollablePanel _make_scrollable(QWidget* parent, std::optional<int> height);

    // ---- step 1 (load_page.cpp) ----
    void _show_load_page();
    void _browse();
    void _show_header_warning(std::size_t unnamed_count, std::size_t total_cols);
    void _refresh_load_info();
    // Reads `path` with the default choices, as "Browse…" does; also run for
    // a file dropped on the window or named on the command line.
    void load_file(const QString& path);
    // Reads `path` as `choices` say off the window's thread and accepts it as
    // "Browse…" does (sheet_choice.cpp).
    // By value: the callers pass the tried file's own, which a load replaces.
    void _load_source(QString path, ReadChoices choices);
    void _build_read_choices(QWidget* page);
    void _refresh_read_choices();
    void _show_encoding_choice(const QString& path, const ReadChoices& choices, std::size_t line,
                               const std::string& line_bytes);

    // ---- step 2 (facility_page.cpp) ----
    void _validate_load();
    void _show_facility_page();
    void _build_facility_table(QWidget* page);
    void _build_single_facility(QWidget* page);
    void _validate_facility();

    // ---- step 3 (column_page.cpp) ----
    void _show_column_page();
    void _build_mapping_rows(QWidget* page);
    void _build_stock_row(QWidget* page);
    void _build_carry_boxes(QWidget* page);
    void _mapping_auto_row(QFrame* row, const QString& bg, const QString& label_text,
                           const QString& source_text, const QString& badge_text);
    void _validate_columns();

    // ---- step 4 (summary_page.cpp) ----
    // Builds the rows off the window's thread, then the page.
    void _show_summary_page();
    void _build_summary_page(const ConversionSummary& summary, std::vector<Problem> problems);
    void _build_summary_table(QWidget* page, const ConversionSummary& summary);
    void _build_output_row(QWidget* page);
    void _choose_output();
    void _do_export();
    // The report after a successful export to `shown_path`.
    void _export_done(const QString& shown_path);
    // The export button's face: its text and colour, and whether it takes clicks.
    void _set_export_button(const QString& text, const QColor& face, bool enabled);

    // ---- step 4's review and comparison (review_row.cpp) ----
    // The master a profile was taken from, if any: "Compare with a previous
    // master…" offers it first.
    std::optional<QString> previous_master_path;
    // The buttons under the summary, and the problems named on its "Review" rows.
    void _build_review_row(QWidget* page, const ConversionSummary& summary,
                           std::vector<Problem> problems);
    void _compare_with_master();

    // The choices the wizard state holds, as the conversion takes them.
    ConversionChoices conversion_choices() const;

    // ---- profiles (profile_banner.cpp) ----
    // Where each export saves its profile: the user's configuration folder,
    // unless a test points it elsewhere.
    QString profile_folder;
    std::optional<Profile> matched_profile;  // saved for a register like the loaded one
    std::optional<AppliedProfile> applied_profile;
    QPointer<QFrame> profile_bar;
    void _build_profile_bar(QWidget* page);
    void _refresh_profile_bar();
    void _find_matching_profile();
    void _apply_profile(const Profile& profile);
    void _use_profile();
    void _take_profile_choices();
    QString _initial_facility_name(const std::string& value) const;
    bool _initial_carry_tick(const std::string& column, bool by_default) const;
    void _mark_facility_row(QFrame* row, const std::string& value);
    void _mark_mapping_row(QFrame* row, std::string_view field);
    void _mark_carry_box(QCheckBox* box, const std::string& column);
    void _add_profile_changes(QWidget* page, bool facility_step);
    void _build_save_profile_button(QWidget* page);
    void _save_profile_as();
    void _save_profile_automatically();

    Dialogs& dialogs() { return dialogs_; }

  protected:
    // Closing during work cancels it (an export leaves the old file); the
    // window's place and size are remembered.
    void closeEvent(QCloseEvent* event) override;
    // A file dropped on the window is loaded.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Return runs "Next →" unless the focus is in a widget that takes it.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void _build_work_footer(QWidget* footer, QHBoxLayout* row);
    // After a warning, the keyboard goes back to the page's widget `name`
    // that the warning was about, not to the button that ran the check.
    void _focus_on(const char* name);

    Dialogs& dialogs_;
    // The path chosen in the save dialog (which asked about replacing it),
    // or last exported to: exporting there again asks nothing.
    QString confirmed_output_;
    // Where the open and save dialogs start; kept for the next run at close.
    remembered::Folders folders_;
};

}  // namespace kestrune
