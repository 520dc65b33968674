#pragma once
// The look every wizard page shares: Arial at point sizes, widths in average
// characters, flat coloured buttons, bordered entries, and outer space around
// widgets placed in rows and columns. All layouts made here have no margins
// and no spacing of their own, so the spaces the pages ask for are exact.
#include <QBoxLayout>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <functional>

namespace kestrune::ui {

// "Arial" at `points`; fontconfig renders it with Liberation Sans on Linux.
QFont arial(int points, bool bold = false, bool italic = false);

// Pixels taken by `chars` average characters of `font`.
int char_width(const QFont& font, int chars);

// Empty space a widget keeps around itself inside its parent.
struct Outer {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
// The same space on both sides: `h` left and right, `v` above and below.
constexpr Outer space(int h, int v) { return {h, h, v, v}; }
constexpr Outer space_v(int top, int bottom) { return {0, 0, top, bottom}; }

// How a widget sits across a column: at its natural width on the left or in
// the middle, or as wide as the column lets it be (up to its maximum width,
// from the left, which is how a wrapped label finds its wrap length).
enum class Place { left, fill, centre };

QVBoxLayout* column_layout(QWidget* w);
QHBoxLayout* row_layout(QWidget* w);

// Puts `w` into `column` below what is there, with `outer` around it.
// `stretch` > 0 lets it take a share of the column's spare height.
void stack(QVBoxLayout* column, QWidget* w, Outer outer = {}, Place place = Place::left,
           int stretch = 0);
// Puts `w` into `row` after what is there, vertically centred, with `outer`
// around it.
void line_up(QHBoxLayout* row, QWidget* w, Outer outer = {});

// Text colour `fg` on face `bg`, through the palette, face painted.
void set_colours(QWidget* w, const QColor& fg, const QColor& bg);

QLabel* label(QWidget* parent, const QString& text, const QFont& font, const QColor& fg,
              const QColor& bg);
// A page's title: Arial 13 bold, BRAND_DARK on PAGE_BG.
QLabel* heading(QWidget* page, const QString& text);
// Secondary text on a page (descriptions, notes, hints): Arial `points`,
// TEXT_GREY on PAGE_BG.
QLabel* grey_text(QWidget* page, const QString& text, int points);

// A label `chars` average characters wide plus its inner space (h, v).
void set_label_box(QLabel* label, int chars, int inner_h, int inner_v);

// A frame with face `bg`; `border` adds a solid 1-pixel line round it.
QFrame* frame(QWidget* parent, const QColor& bg, bool border = false);
// A solid bar of `height` pixels in `colour`, for rules and bands.
QFrame* rule(QWidget* parent, const QColor& colour, int height);

struct FlatLook {
    QColor fg;
    QColor bg;
    int inner_h = 0;
    int inner_v = 0;
};

// A flat button: its face and text are the palette's Button and ButtonText
// colours (greyed when disabled), its size the text plus its inner space.
class FlatButton : public QPushButton {
  public:
    FlatButton(const QString& text, const FlatLook& look, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int inner_h_;
    int inner_v_;
};

// A FlatButton in `font`; `hand` gives it the pointing-hand cursor.
QPushButton* flat_button(QWidget* parent, const QString& text, const QFont& font,
                         const FlatLook& look, bool hand);
// What a screen reader calls the button and its key: an Alt+letter works like
// a mnemonic without an "&" in the text, which stays as shown. The button
// takes the focus by Tab only, so a click leaves it where the user typed.
void keyboard(QPushButton* button, const QString& accessible_name, const QKeySequence& key);

// Recolours a button, e.g. the Next button during and after an export.
void set_button_colours(QPushButton* button, const QColor& fg, const QColor& bg);

struct EntryLook {
    int chars = 20;          // width in average characters of the entry's font
    int extra_v = 0;         // pixels added above and below the text
    QColor face = QColor();  // invalid: the toolkit's default face
};
// A single-line entry with a solid 1-pixel border.
QLineEdit* entry(QWidget* parent, const QFont& font, const EntryLook& look);

// A read-only drop-down list whose text area is `chars` average characters
// of `font` wide.
QComboBox* drop_down(QWidget* parent, const QFont& font, int chars);

// Connects `handler` to the button's clicks. A failure that escapes the
// handler ends only that handler: Qt's event loop must never see it.
void on_click(QPushButton* button, std::function<void()> handler);

}  // namespace kestrune::ui
