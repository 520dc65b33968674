#pragma once
// A ring round the control that has the keyboard focus, the same on every
// kind of control: flat buttons have no border to light up, and the style's
// own focus frames on entries and lists are too faint to find.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kestrune {

class FocusRing : public QObject {
    Q_OBJECT
  public:
    // Rings the controls of `window` and of the dialogs shown over it.
    explicit FocusRing(QWidget* window);

    // The ring's widget, for tests: visible round the focused control.
    QWidget* ring() const { return ring_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow(QWidget* focused);
    void place();

    QWidget* window_;
    QPointer<QWidget> target_;
    QPointer<QWidget> ring_;
};

}  // namespace kestrune
