#pragma once
// The wizard's one window: the header with the step indicator, the footer
// with the navigation buttons, the status line and the work in progress, and
// the switching between the four step pages (load_page, facility_page,
// column_page, summary_page), which own their widgets and share the state.
#include <QBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "build_info.hpp"
#include "converter/bound.hpp"
#include "converter/dialogs.hpp"
#include "converter/profile_session.hpp"
#include "converter/remembered.hpp"
#include "converter/wizard_page.hpp"
#include "converter/wizard_state.hpp"
#include "converter/work_runner.hpp"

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
    // Work still running is stopped first: it reads the state.
    ~ConverterApp() override;

    // The controls Tab goes through, in order: the page's, then the footer's.
    std::vector<QWidget*> tab_order() const;

    // What the steps have chosen and built so far.
    const WizardState& state() const { return state_; }
    ProfileSession& profiles() { return profiles_; }
    WorkRunner& work() { return *work_; }
    // The step on screen, 1 to 4; 0 only while the window is being built.
    int current_page() const { return current_page_; }
    // The page on screen if it is a `Page`, else nullptr.
    template <typename Page>
    Page* page() const {
        return content ? content->findChild<Page*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }

    // Reads `path` on step 1 as "Browse…" does: a file dropped on the window
    // or named on the command line.
    void load_file(const QString& path);

    // ---- navigation: each step's page and its check ("Next →") ----
    void _show_load_page();
    void _validate_load();
    void _show_facility_page();
    void _validate_facility();
    void _show_column_page();
    void _validate_columns();
    // Builds the rows off the window's thread, then the page.
    void _show_summary_page();
    void _do_export();

    // ---- the shell ----
    void _set_step(int n, const QString& next_label = QStringLiteral("Next →"));
    void _clear();
    void _back();
    void _next();
    static ScrollablePanel _make_scrollable(QWidget* parent, std::optional<int> height);

  protected:
    // Closing during work cancels it (an export leaves the old file); the
    // window's place and size are remembered.
    void closeEvent(QCloseEvent* event) override;
    // A file dropped on the window is loaded.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Return presses the focused button; with the focus in no button it runs
    // "Next →" (or "Export →"), except in a text of several lines.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab goes through the page in reading order, then the footer.
    bool focusNextPrevChild(bool next) override;

  private:
    void _build_header();
    void _build_footer();
    void _build_work_footer(QWidget* footer, QHBoxLayout* row);
    void _focus_page();
    // `_clear`, `_set_step` and the status line, as every page starts.
    void _begin_page(int step, const QString& status,
                     const QString& next_label = QStringLiteral("Next →"));

    Dialogs& dialogs_;
    WizardState state_;
    ProfileSession profiles_;
    // Where the open and save dialogs start; kept for the next run at close.
    remembered::Folders folders_;
    int current_page_ = 0;

    QScrollArea* content_area = nullptr;
    QWidget* content = nullptr;
    QLabel* step_lbl = nullptr;
    QFrame* step_dots = nullptr;
    std::vector<QLabel*> _dot_labels;
    QPushButton* btn_back = nullptr;
    QPushButton* btn_next = nullptr;
    BoundText status_var;
    QProgressBar* work_bar = nullptr;
    QPushButton* btn_cancel = nullptr;
    WorkRunner* work_ = nullptr;
    std::unique_ptr<WizardContext> ctx_;
};

}  // namespace kestrune
