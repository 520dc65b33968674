#include "converter/scroll_canvas.hpp"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include "converter/palette.hpp"
#include "converter/ui_style.hpp"

namespace kestrune {

namespace {

constexpr int NOTCH = 120;

// The application-wide wheel handler: while a canvas holds it, every wheel
// event of the application scrolls that canvas and goes nowhere else.
class WheelHandler : public QObject {
  public:
    using QObject::QObject;

    static WheelHandler& instance() {
        static QPointer<WheelHandler> handler;
        if (!handler) {
            handler = new WheelHandler(qApp);
            qApp->installEventFilter(handler);
        }
        return *handler;
    }

    void install(ScrollCanvas* canvas) { target_ = canvas; }
    void remove(ScrollCanvas* canvas) {
        if (target_ == canvas) target_ = nullptr;
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel || !target_) return false;
        target_->turn_wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }

  private:
    QPointer<ScrollCanvas> target_;
};

}  // namespace

ScrollCanvas::ScrollCanvas(std::optional<int> height, QWidget* parent)
    : QScrollArea(parent), height_(height) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::set_colours(viewport(), QColor(palette::TEXT_DARK), QColor(palette::PAGE_BG));
    // Without the handler the wheel scrolls nothing, not even over the bar.
    verticalScrollBar()->installEventFilter(this);
}

QSize ScrollCanvas::sizeHint() const {
    QSize hint = QScrollArea::sizeHint();
    if (height_ && *height_ != 0) hint.setHeight(*height_ + 2 * frameWidth());
    return hint;
}

void ScrollCanvas::turn_wheel(int delta) {
    // A turn the other way forgets the part-notch left over from before.
    if ((delta > 0 && pending_delta_ < 0) || (delta < 0 && pending_delta_ > 0)) pending_delta_ = 0;
    pending_delta_ += delta;
    const int notches = pending_delta_ / NOTCH;  // whole notches, towards zero
    pending_delta_ -= notches * NOTCH;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() - notches * bar->singleStep());
}

void ScrollCanvas::_on_enter() {
    pending_delta_ = 0;
    WheelHandler::instance().install(this);
}

void ScrollCanvas::_on_leave() { WheelHandler::instance().remove(this); }

bool ScrollCanvas::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
            _on_enter();
            break;
        case QEvent::Leave:
            _on_leave();
            break;
        case QEvent::Wheel:
            return true;  // only the application-wide handler scrolls
        default:
            break;
    }
    return QScrollArea::viewportEvent(event);
}

bool ScrollCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) return true;
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace kestrune
