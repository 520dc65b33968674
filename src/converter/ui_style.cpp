/*
 * Makes the wizard's labels, frames, buttons and entries, and places them with exact gaps. The
 * layout makers clear all margins and spacing, so stack and line_up can add each gap themselves.
 * Labels, frames and flat buttons are coloured through their palettes, which FlatButton reads
 * again at each paint; entries use a style sheet instead. Widths given in characters go through
 * char_width, so a widget's font must be settled before its width is fixed.
 */
#include "converter/ui_style.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtGlobal>
#include <exception>

#include "converter/palette.hpp"

namespace kestrune::ui {

namespace {

// The line of every bordered frame and entry.
const QColor BORDER_LINE(palette::TEXT_GREY);

// Text of a disabled flat button.
const QColor DISABLED_TEXT(palette::TEXT_GREY);

// Horizontal room QLineEdit keeps between its frame and its text.
constexpr int LINE_EDIT_TEXT_MARGIN = 2;

}  // namespace

QFont arial(int points, bool bold, bool italic) {
    QFont font(QStringLiteral("Arial"), points, bold ? QFont::Bold : QFont::Normal, italic);
    // The hint steers Qt to another sans-serif face where Arial is not installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// An average, not a limit: with a 7-pixel average, 20 characters give 140 pixels, which a run of
// wide capitals can exceed.
int char_width(const QFont& font, int chars) {
    return QFontMetrics(font).averageCharWidth() * chars;
}

QVBoxLayout* column_layout(QWidget* w) {
    // The constructor installs the layout on `w`, which then owns it; `w` must not have a layout
    // yet.
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QHBoxLayout* row_layout(QWidget* w) {
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Each widget gets a horizontal line of its own. The side gaps are that line's margins, the gaps
// above and below are fixed items in the column, so `stretch` enlarges the line and never the
// gaps.
void stack(QVBoxLayout* column, QWidget* w, Outer outer, Place place, int stretch) {
    if (outer.top > 0) column->addSpacing(outer.top);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(outer.left, 0, outer.right, 0);
    line->setSpacing(0);
    // With the equal stretch added after the widget, this splits the spare width in half.
    if (place == Place::centre) line->addStretch(1);
    if (place == Place::fill) {
        line->addWidget(w, 1);
        line->addStretch(0);  // takes what a width-limited widget leaves
    } else {
        line->addWidget(w);
        line->addStretch(1);
    }
    column->addLayout(line, stretch);
    if (outer.bottom > 0) column->addSpacing(outer.bottom);
}

void line_up(QHBoxLayout* row, QWidget* w, Outer outer) {
    if (outer.left > 0) row->addSpacing(outer.left);
    if (outer.top > 0 || outer.bottom > 0) {
        // The space above and below is part of the row's height; the widget
        // with it stays centred when the row is taller.
        auto* cell = new QVBoxLayout;
        cell->setContentsMargins(0, 0, 0, 0);
        cell->setSpacing(0);
        // The two stretches share the spare height. In a 40-pixel row, a 20-pixel widget with 6
        // above and none below leaves 14 spare, so it starts at 7 + 6 = 13.
        cell->addStretch(1);
        cell->addSpacing(outer.top);
        cell->addWidget(w);
        cell->addSpacing(outer.bottom);
        cell->addStretch(1);
        row->addLayout(cell);
    } else {
        row->addWidget(w, 0, Qt::AlignVCenter);
    }
    if (outer.right > 0) row->addSpacing(outer.right);
}

void set_colours(QWidget* w, const QColor& fg, const QColor& bg) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, fg);
    pal.setColor(QPalette::Window, bg);
    // A tick box fills its face from the Button role, not from Window.
    pal.setColor(w->foregroundRole(), fg);
    pal.setColor(w->backgroundRole(), bg);
    w->setPalette(pal);
    // Without this a label or plain frame would let its parent's background show through instead
    // of `bg`.
    w->setAutoFillBackground(true);
}

QLabel* label(QWidget* parent, const QString& text, const QFont& font, const QColor& fg,
              const QColor& bg) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    // Stops Qt from reading text that looks like markup, such as a name with angle brackets, as
    // rich text.
    l->setTextFormat(Qt::PlainText);
    set_colours(l, fg, bg);
    return l;
}

QLabel* heading(QWidget* page, const QString& text) {
    return label(page, text, arial(13, true), QColor(palette::BRAND_DARK),
                 QColor(palette::PAGE_BG));
}

QLabel* grey_text(QWidget* page, const QString& text, int points) {
    return label(page, text, arial(points), QColor(palette::TEXT_GREY), QColor(palette::PAGE_BG));
}

void set_label_box(QLabel* label, int chars, int inner_h, int inner_v) {
    label->setContentsMargins(inner_h, inner_v, inner_h, inner_v);
    // Measured with the font the label has now; a later font change does not adjust it. At a
    // 7-pixel average, 10 characters with 4 pixels inside each edge give 70 + 8 = 78.
    label->setFixedWidth(char_width(label->font(), chars) + 2 * inner_h);
}

QFrame* frame(QWidget* parent, const QColor& bg, bool border) {
    auto* f = new QFrame(parent);
    // A plain box draws its line in the text colour.
    set_colours(f, border ? BORDER_LINE : bg, bg);
    if (border) {
        f->setFrameStyle(QFrame::Box | QFrame::Plain);
        f->setLineWidth(1);
    }
    return f;
}

QFrame* rule(QWidget* parent, const QColor& colour, int height) {
    auto* f = frame(parent, colour);
    // Only the height is fixed. The width comes from the layout, so a bar across a column needs
    // Place::fill.
    f->setFixedHeight(height);
    return f;
}

FlatButton::FlatButton(const QString& text, const FlatLook& look, QWidget* parent)
    : QPushButton(text, parent), inner_h_(look.inner_h), inner_v_(look.inner_v) {
    setFlat(true);
    set_button_colours(this, look.fg, look.bg);
}

QSize FlatButton::sizeHint() const {
    // The mnemonic flag keeps an "&" marker out of the measured width and must match the one in
    // paintEvent. Text of 60 by 16 with inner space 12 and 5 gives 84 by 26.
    QSize text_size = fontMetrics().size(Qt::TextShowMnemonic, text());
    return {text_size.width() + 2 * inner_h_, text_size.height() + 2 * inner_v_};
}

// Replaces the style's drawing entirely, so hovering or pressing changes nothing here. A disabled
// button keeps its face but ignores its ButtonText colour.
void FlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : DISABLED_TEXT);
    painter.setFont(font());
    // The focus shows as the window's focus ring (focus_ring.hpp).
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

QPushButton* flat_button(QWidget* parent, const QString& text, const QFont& font,
                         const FlatLook& look, bool hand) {
    auto* b = new FlatButton(text, look, parent);
    b->setFont(font);
    if (hand) b->setCursor(Qt::PointingHandCursor);
    return b;
}

void keyboard(QPushButton* button, const QString& accessible_name, const QKeySequence& key) {
    button->setAccessibleName(accessible_name);
    // Setting a different text later makes Qt replace this shortcut with the new text's mnemonic,
    // or clear it, so the key must then be set again.
    button->setShortcut(key);
    button->setFocusPolicy(Qt::TabFocus);
}

void set_button_colours(QPushButton* button, const QColor& fg, const QColor& bg) {
    QPalette pal = button->palette();
    // Given without a colour group, the colour applies to the active, inactive and disabled states
    // alike.
    pal.setColor(QPalette::ButtonText, fg);
    pal.setColor(QPalette::Button, bg);
    button->setPalette(pal);
}

QLineEdit* entry(QWidget* parent, const QFont& font, const EntryLook& look) {
    auto* e = new QLineEdit(parent);
    e->setFont(font);
    QString sheet = QStringLiteral("QLineEdit { border: 1px solid %1; padding: %2px 0px; ")
                        .arg(BORDER_LINE.name())
                        .arg(look.extra_v);
    // An invalid QColor still has a name, that of black, so the rule is left out rather than
    // filled in.
    if (look.face.isValid())
        sheet += QStringLiteral("background-color: %1; ").arg(look.face.name());
    e->setStyleSheet(sheet + QStringLiteral("}"));
    // The border and text margin are added on both sides: 20 characters at 7 pixels give 140 + 2 *
    // (1 + 2) = 146.
    e->setFixedWidth(char_width(font, look.chars) + 2 * (1 + LINE_EDIT_TEXT_MARGIN));
    return e;
}

QComboBox* drop_down(QWidget* parent, const QFont& font, int chars) {
    auto* list = new QComboBox(parent);
    list->setFont(font);
    list->setEditable(false);
    // The text area in average characters, the frame and arrow as the style draws them.
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = false;
    option.frame = true;
    const QSize text(char_width(font, chars), QFontMetrics(font).height());
    // The style adds its own frame and arrow to the text area; items added later do not widen the
    // list.
    list->setFixedWidth(
        list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, list).width());
    return list;
}

void on_click(QPushButton* button, std::function<void()> handler) {
    // The button is also the connection's context, so the handler is released with it. An empty
    // handler throws when called and is logged below.
    QObject::connect(button, &QPushButton::clicked, button, [handler = std::move(handler)] {
        try {
            handler();
        } catch (const std::exception& e) {
            qWarning("Unhandled failure in a button handler: %s", e.what());
        } catch (...) {
            qWarning("Unhandled failure in a button handler");
        }
    });
}

}  // namespace kestrune::ui
