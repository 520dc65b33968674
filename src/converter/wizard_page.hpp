#pragma once
// What every step page shares: the wizard's state and the window's services,
// and the page frame each step builds its widgets into. A page is built anew
// each time its step is shown and destroyed when another is.
#include <QFrame>
#include <QPushButton>

#include "converter/bound.hpp"
#include "converter/dialogs.hpp"
#include "converter/remembered.hpp"
#include "converter/wizard_state.hpp"
#include "converter/work_runner.hpp"

class QVBoxLayout;

namespace kestrune {

class ProfileSession;
namespace ui {
struct Outer;
}

// The window's parts a page reaches.
struct WizardContext {
    WizardState& state;
    Dialogs& dialogs;
    WorkRunner& work;       // every long task, with the footer's progress and Cancel
    BoundText& status_var;  // the footer's status line
    QPushButton& btn_next;  // the footer's next button, which exports on step 4
    remembered::Folders& folders;
    ProfileSession& profiles;
    QWidget& window;  // what dialogs are shown over
};

class WizardPage : public QFrame {
    Q_OBJECT
  public:
    // The page frame inside `content`, filling it, `left_right` and
    // `top_bottom` pixels of space round it.
    WizardPage(QWidget* content, WizardContext& ctx, int left_right, int top_bottom);

  protected:
    QVBoxLayout* column() const;
    // The heading and the grey line under it, `below` pixels above what follows.
    void add_title(const QString& title, const QString& description, int below);
    // After a warning, the keyboard goes back to the widget `name` that the
    // warning was about, not to the button that ran the check.
    void focus_on(const char* name);

    WizardContext& ctx_;
    WizardState& state_;
};

}  // namespace kestrune
