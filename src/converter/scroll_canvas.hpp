#pragma once
// The canvas of a scrollable panel: a scroll area whose view scrolls by the
// mouse wheel only while the pointer is over it (its rows included), through
// one wheel handler for the whole application.
#include <QScrollArea>
#include <optional>

namespace kestrune {

class ScrollCanvas : public QScrollArea {
    Q_OBJECT
  public:
    // `height`: the requested height of the view; none or 0 keeps Qt's default.
    explicit ScrollCanvas(std::optional<int> height, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Scrolls by a wheel delta (120 a notch, positive away from the user =
    // up). Partial deltas add up; each whole notch, either way, is one
    // scroll step. The floor of delta / 120 would turn every small negative
    // delta of a touchpad into a step down and never step up.
    void turn_wheel(int delta);

    // Pointer came into / went out of the view: install / remove the
    // application-wide wheel handler for this canvas.
    void _on_enter();
    void _on_leave();

  protected:
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::optional<int> height_;
    int pending_delta_ = 0;
};

}  // namespace kestrune
