#pragma once
// Small builders for the widgets the step pages are made of: Arial fonts,
// solid colours through the palette, widths in average characters.
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "converter/palette.hpp"

namespace kestrune::widgets {

enum FontStyle { Plain = 0, Bold = 1, Italic = 2 };

inline QFont font(int points, int style = Plain) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(points);
    f.setBold(style & Bold);
    f.setItalic(style & Italic);
    return f;
}

// Text colour `fg` on a solid face `bg`.
inline void paint(QWidget* w, const char* fg, const char* bg) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QColor(fg));
    p.setColor(QPalette::Window, QColor(bg));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

inline QLabel* label(QWidget* parent, const QString& text, const QFont& f, const char* fg,
                     const char* bg) {
    auto* l = new QLabel(text, parent);
    l->setFont(f);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    paint(l, fg, bg);
    return l;
}

// A text area `chars` average characters wide, with inner space `padx`, `pady`.
inline void set_chars_wide(QLabel* l, int chars, int padx, int pady) {
    l->setContentsMargins(padx, pady, padx, pady);
    l->setFixedWidth(QFontMetrics(l->font()).averageCharWidth() * chars + 2 * padx);
}

// A flat button: text `fg` on face `bg`, inner space `padx`, `pady`, pointing hand.
inline QPushButton* flat_button(QWidget* parent, const QString& text, const QFont& f,
                                const char* fg, const char* bg, int padx, int pady) {
    auto* b = new QPushButton(text, parent);
    b->setFont(f);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; "
                                    "padding: %3px %4px; }")
                         .arg(fg, bg)
                         .arg(pady)
                         .arg(padx));
    return b;
}

// Changes only the face colour of a button.
inline void set_face(QPushButton* b, const char* bg) {
    QPalette p = b->palette();
    p.setColor(QPalette::Button, QColor(bg));
    b->setPalette(p);
}

// A full-width line in DIVIDER, 1 pixel high.
inline QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    paint(line, palette::DIVIDER, palette::DIVIDER);
    return line;
}

// The page frame that fills `content`: PAGE_BG, 30 pixels left and right, 18
// above and below; its vertical layout receives the page's widgets.
inline QFrame* page_frame(QWidget* content) {
    auto* page = new QFrame(content);
    paint(page, palette::TEXT_DARK, palette::PAGE_BG);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(30, 18, 30, 18);
    v->setSpacing(0);
    if (!content->layout()) {
        auto* holder = new QVBoxLayout(content);
        holder->setContentsMargins(0, 0, 0, 0);
    }
    content->layout()->addWidget(page);
    return page;
}

}  // namespace kestrune::widgets
