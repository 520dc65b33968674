/*
 * Keeps one overlay widget on whichever control of a window, or of a dialog above it, has the
 * keyboard focus. QApplication's focusChanged signal drives follow(), which picks the control,
 * makes the overlay its child and watches its events. place() fits the overlay to the control, and
 * the event filter runs it again when the control changes. Both widgets are held by QPointer,
 * since the overlay dies with the control that is its parent.
 */
#include "converter/focus_ring.hpp"

#include <QApplication>
#include <QEvent>
#include <QPainter>

#include "converter/palette.hpp"

namespace kestrune {

namespace {

constexpr int RING_WIDTH = 2;

// Drawn over the focused control, inside its own rectangle, so that it is
// never cut off by the control's parent and never covers a neighbour.
class RingOverlay : public QWidget {
  public:
    explicit RingOverlay(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QPen pen(QColor(palette::FOCUS_RING), RING_WIDTH);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // The pen is centred on the path, so a one-pixel inset keeps both its pixels inside: on a
        // 100-pixel width the path runs from 1 to 99 and the ring covers 0 to 2 and 98 to 100.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

// Climbs from window to parent window, so a control in a dialog opened from another dialog still
// counts as belonging to `window`; a null `w` belongs to none.
bool belongs_to(const QWidget* w, const QWidget* window) {
    for (const QWidget* top = w ? w->window() : nullptr; top;
         top = top->parentWidget() ? top->parentWidget()->window() : nullptr)
        if (top == window) return true;
    return false;
}

}  // namespace

FocusRing::FocusRing(QWidget* window) : QObject(window), window_(window) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::follow(QWidget* focused) {
    // The old target's filter goes first, so that only the control now ringed can move the ring.
    if (target_) target_->removeEventFilter(this);
    target_ = nullptr;
    // A focus proxy's inner widget (a spin box's entry) is ringed as its owner.
    while (focused && focused->parentWidget() && focused->parentWidget()->focusProxy() == focused)
        focused = focused->parentWidget();
    if (!focused || !belongs_to(focused, window_) || focused->isWindow()) {
        if (ring_) ring_->hide();
        return;
    }
    target_ = focused;
    if (!ring_ || ring_->parentWidget() != focused) {
        delete ring_;
        ring_ = new RingOverlay(focused);
    }
    focused->installEventFilter(this);
    place();
}

void FocusRing::place() {
    if (!target_ || !ring_) return;
    ring_->setGeometry(target_->rect());
    ring_->raise();
    ring_->show();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    // A child added later would be stacked above the ring; place() raises the ring over it again.
    if (watched == target_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                               event->type() == QEvent::ChildAdded))
        place();
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrune
