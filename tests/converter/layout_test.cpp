// Every step page at the window's default and minimum size, on a 1366 x 768
// laptop screen (tests/support/laptop_screen.json); CTest runs these tests a
// second time with 150 % text (QT_FONT_DPI=144). And the keyboard: Tab in
// reading order, Return on the focused button.
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTableWidget>
#include <algorithm>

#include "conversion/problem_review.hpp"
#include "wizard_driver.hpp"

namespace kestrune {
namespace {

using testing::settle;
using testing::wait_until;
using testing::Wizard;

constexpr int FACILITIES = 55;

// A register of 55 plants, one row each, with serial numbers that show
// every kind of problem somewhere.
QByteArray plants_register() {
    QByteArray csv = "Plant,Description,Manufacturer,Model,Serial Number,Location,Qty\n";
    for (int i = 1; i <= FACILITIES; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray serial = i == 2 ? "SN-1" : i == 3 ? "1.23457E+15" : "SN-" + n;
        csv += "Plant " + n + ",Pump " + n + ",Acme,P" + n + "," + serial + ",Bay " + n + ",1\n";
    }
    return csv;
}

QString where(const QWidget* w) {
    QString path;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        path = QStringLiteral("/%1<%2>").arg(p->objectName(), p->metaObject()->className()) + path;
    return path;
}

bool is_scrolled_page(const QWidget* w) {
    const QWidget* viewport = w->parentWidget();
    const auto* area =
        viewport ? qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

// Nothing cut off: every widget lies inside its parent (what a scroll area
// scrolls may be larger than its view), and every text-bearing control has
// at least the room its text needs.
void expect_nothing_clipped(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || is_scrolled_page(w)) continue;
        if (w->objectName() == QStringLiteral("focusRing")) continue;
        const QRect room = w->parentWidget()->rect();
        EXPECT_TRUE(room.contains(w->geometry()))
            << where(w).toStdString() << " at " << w->geometry().x() << "," << w->geometry().y()
            << " " << w->width() << "x" << w->height() << " outside " << room.width() << "x"
            << room.height();
        const auto* label = qobject_cast<const QLabel*>(w);
        const bool control =
            label || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
            qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
        // The parts of a spin box or a list are laid out by it.
        const QWidget* owner = w->parentWidget();
        if (!control || qobject_cast<const QAbstractSpinBox*>(owner) ||
            qobject_cast<const QComboBox*>(owner))
            continue;
        const QSize needed = w->minimumSizeHint();
        EXPECT_GE(w->height(), needed.height()) << where(w).toStdString() << " is cut short";
        if (!(label && label->wordWrap())) {
            EXPECT_GE(w->width(), needed.width()) << where(w).toStdString() << " is cut narrow";
        }
    }
}

// Where a view holds more than it shows, its scroll bar is there to reach it.
void expect_scroll_bars_where_needed(QWidget* window) {
    for (auto* area : window->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible()) continue;
        const QWidget* view = area->viewport();
        int content_height = 0;
        int content_width = 0;
        if (auto* scroll = qobject_cast<QScrollArea*>(area); scroll && scroll->widget()) {
            content_height = scroll->widget()->height();
            content_width = scroll->widget()->width();
        } else if (auto* items = qobject_cast<QAbstractItemView*>(area)) {
            content_height = view->height() + items->verticalScrollBar()->maximum();
            content_width = view->width() + items->horizontalScrollBar()->maximum();
        }
        if (content_height > view->height()) {
            EXPECT_TRUE(area->verticalScrollBar()->isVisible())
                << where(area).toStdString() << " hides rows below its view";
        }
        if (content_width > view->width()) {
            EXPECT_TRUE(area->horizontalScrollBar()->isVisible())
                << where(area).toStdString() << " hides columns to its right";
        }
    }
}

// Rows of the table that the view shows whole.
int whole_rows_shown(const QTableWidget* table) {
    int shown = 0;
    for (int r = 0; r < table->rowCount(); ++r) {
        const int top = table->rowViewportPosition(r);
        if (top >= 0 && top + table->rowHeight(r) <= table->viewport()->height()) ++shown;
    }
    return shown;
}

// Every text a person reads on the window: labels, buttons, list entries.
QStringList readable_texts(QWidget* window) {
    QStringList out;
    for (auto* l : window->findChildren<QLabel*>())
        if (l->isVisible()) out << l->text();
    for (auto* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible()) out << b->text();
    for (auto* c : window->findChildren<QComboBox*>())
        if (c->isVisible())
            for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

enum class WindowSize { standard, minimum };

class PageLayout : public Wizard, public ::testing::WithParamInterface<WindowSize> {
  protected:
    void SetUp() override {
        Wizard::SetUp();
        if (GetParam() == WindowSize::minimum) app.resize(app.minimumSize());
        settle();
    }

    void expect_page_fits(const char* page) {
        SCOPED_TRACE(page);
        settle();
        const QRect screen = app.screen()->availableGeometry();
        EXPECT_LE(app.minimumSize().height(), screen.height());
        EXPECT_LE(app.minimumSize().width(), screen.width());
        EXPECT_LE(app.height(), screen.height());
        EXPECT_LE(app.width(), screen.width());
        expect_nothing_clipped(&app);
        expect_scroll_bars_where_needed(&app);
        for (const QString& text : readable_texts(&app))
            for (ProblemKind kind : PROBLEM_KINDS)
                EXPECT_FALSE(text.contains(QString::fromLatin1(problem_kind_name(kind))))
                    << "an id on screen: " << text.toStdString();
    }
};

TEST_P(PageLayout, EveryStepFitsTheWindowAndScrollsWhatDoesNotFit) {
    const QByteArray csv = plants_register();
    testing::save_profile_for(app.profiles().folder(), csv);
    browse_to(write_file("register.csv", csv));
    ASSERT_TRUE(app.state().src_df.has_value());
    ASSERT_NE(content()->findChild<QFrame*>(QStringLiteral("profileBanner")), nullptr);
    auto* preview = find<QTableWidget>("loadPreview");
    ASSERT_NE(preview, nullptr);
    EXPECT_GE(whole_rows_shown(preview), 6);
    expect_page_fits("step 1");

    click_next();
    ASSERT_EQ(app.current_page(), 2);
    expect_page_fits("step 2");

    click_next();
    ASSERT_EQ(app.current_page(), 3);
    expect_page_fits("step 3");

    dialogs.yes_no_answers = {true};
    click_next();
    ASSERT_EQ(app.current_page(), 4);
    expect_page_fits("step 4");
    // The 55 facilities scroll inside the table, each row whole and readable.
    auto* rows = find<QScrollArea>("summaryRows");
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->verticalScrollBar()->isVisible());
    const auto facility_rows = rows->widget()->findChildren<QFrame*>(QStringLiteral("summaryRow"));
    ASSERT_EQ(facility_rows.size(), FACILITIES);
    for (QFrame* row : facility_rows)
        for (auto* cell : row->findChildren<QLabel*>())
            EXPECT_GE(cell->height(), cell->minimumSizeHint().height()) << "cut short";
    int whole = 0;
    for (QFrame* row : facility_rows) {
        const QRect in_view(row->mapTo(rows->viewport(), QPoint(0, 0)), row->size());
        if (rows->viewport()->rect().contains(in_view)) ++whole;
    }
    EXPECT_GE(whole, 10);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PageLayout,
                         ::testing::Values(WindowSize::standard, WindowSize::minimum),
                         [](const auto& info) {
                             return info.param == WindowSize::standard ? "Default" : "Minimum";
                         });

class Keyboard : public Wizard {
  protected:
    // The controls Tab visits from the page's first one until it comes round.
    std::vector<QWidget*> tab_round() {
        std::vector<QWidget*> visited;
        QWidget* start = app.focusWidget();
        EXPECT_NE(start, nullptr);
        if (!start) return visited;
        visited.push_back(start);
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(app.focusWidget(), Qt::Key_Tab);
            QWidget* now = owner(app.focusWidget());
            if (now == visited.front()) return visited;
            EXPECT_NE(now, visited.back()) << where(now).toStdString() << " keeps the Tab";
            if (now == visited.back()) return visited;
            visited.push_back(now);
        }
        ADD_FAILURE() << "Tab never came round";
        return visited;
    }

    // A spin box's entry stands for the spin box.
    static QWidget* owner(QWidget* w) {
        while (w && w->parentWidget() && w->parentWidget()->focusProxy() == w)
            w = w->parentWidget();
        return w;
    }

    // Tab starts on the page, goes down the page (left to right within a
    // row) and ends in the footer.
    void expect_reading_order(const char* page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(wait_until([&] { return app.focusWidget() != nullptr; }));
        EXPECT_TRUE(content()->isAncestorOf(app.focusWidget()))
            << "the keyboard starts at " << where(app.focusWidget()).toStdString();
        std::vector<QWidget*> round = tab_round();
        ASSERT_FALSE(round.empty());
        // Looked at from the first control after the footer.
        const auto on_page = [&](QWidget* w) { return content()->isAncestorOf(w); };
        for (std::size_t i = 0; i < round.size(); ++i) {
            if (on_page(round[i]) && !on_page(round[(i + round.size() - 1) % round.size()])) {
                std::rotate(round.begin(), round.begin() + static_cast<std::ptrdiff_t>(i),
                            round.end());
                break;
            }
        }
        // Where each control stands on the page as laid out: the Tab round
        // has scrolled the panels it went through, which would put a panel's
        // rows above the controls over the panel.
        for (auto* area : content()->findChildren<QAbstractScrollArea*>()) {
            area->verticalScrollBar()->setValue(0);
            area->horizontalScrollBar()->setValue(0);
        }
        bool in_footer = false;
        QRect last;
        for (QWidget* w : round) {
            const bool on_page = content()->isAncestorOf(w);
            if (!on_page) in_footer = true;
            EXPECT_FALSE(in_footer && on_page) << where(w).toStdString() << " after the footer";
            if (!on_page) continue;
            const QRect here(w->mapTo(content(), QPoint(0, 0)), w->size());
            if (!last.isNull()) {
                const bool below = here.top() >= last.top() + last.height() / 2;
                const bool right_in_row = here.top() < last.bottom() && here.left() >= last.right();
                EXPECT_TRUE(below || right_in_row)
                    << where(w).toStdString() << " comes before what is above or left of it";
            }
            last = here;
        }
        EXPECT_TRUE(in_footer) << "Tab never reaches the footer";
    }
};

TEST_F(Keyboard, TabFollowsTheReadingOrderOnEveryPageAndNoTableKeepsIt) {
    browse_to(write_file("register.csv", plants_register()));
    ASSERT_TRUE(app.state().src_df.has_value());
    expect_reading_order("step 1");
    find<QWidget>("loadPreview")->setFocus();
    QTest::keyClick(find<QWidget>("loadPreview"), Qt::Key_Tab);
    EXPECT_NE(app.focusWidget(), find<QWidget>("loadPreview")) << "the preview keeps the Tab";
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    expect_reading_order("step 2");
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    expect_reading_order("step 3");
    dialogs.yes_no_answers = {true};
    click_next();
    ASSERT_EQ(app.current_page(), 4);
    expect_reading_order("step 4");
}

TEST_F(Keyboard, TheSpinBoxArrowsAndTheFocusRingStandOut) {
    browse_to(write_file("register.csv", plants_register()));
    ASSERT_TRUE(app.state().src_df.has_value());
    // Off its least value, so that both arrows can be used.
    find<QSpinBox>("headerRowChoice")->setValue(2);
    finish_work();
    auto* spin = find<QSpinBox>("headerRowChoice");
    ASSERT_NE(spin, nullptr);
    ASSERT_EQ(spin->value(), 2);
    const QColor face = app.palette().color(QPalette::Base);
    // Some pixel of each arrow button is drawn clearly darker than the face.
    const auto has_ink = [&](QStyle::SubControl part) {
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.subControls = QStyle::SC_All;
        const QRect button = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, part, spin);
        const QImage image = spin->grab(button).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (face.lightness() - QColor(image.pixel(x, y)).lightness() > 100) return true;
        return false;
    };
    EXPECT_TRUE(has_ink(QStyle::SC_SpinBoxUp)) << "the up arrow is not to be seen";
    EXPECT_TRUE(has_ink(QStyle::SC_SpinBoxDown)) << "the down arrow is not to be seen";

    // The ring lies round whatever has the focus, the flat buttons' included.
    for (QWidget* w : {static_cast<QWidget*>(spin), find<QWidget>("browseButton"),
                       static_cast<QWidget*>(next_button())}) {
        w->setFocus();
        ASSERT_TRUE(wait_until([&] {
            auto* ring = w->findChild<QWidget*>(QStringLiteral("focusRing"));
            return ring && ring->isVisible() && ring->geometry() == w->rect();
        })) << where(w).toStdString()
            << " has no focus ring";
        const QImage image = w->grab().toImage();
        EXPECT_EQ(QColor(image.pixel(1, image.height() / 2)).name(), QStringLiteral("#e67e22"));
    }
}

TEST_F(Keyboard, ReturnPressesTheFocusedButtonAndElseMeansNext) {
    browse_to(write_file("register.csv", plants_register()));
    ASSERT_TRUE(app.state().src_df.has_value());
    // On "Browse…" it opens the file dialog; step 1 stays.
    dialogs.open_answers.push_back(std::nullopt);
    auto* browse = find<QPushButton>("browseButton");
    browse->setFocus();
    QTest::keyClick(browse, Qt::Key_Return);
    finish_work();
    EXPECT_TRUE(dialogs.open_answers.empty()) << "no file dialog";
    EXPECT_EQ(app.current_page(), 1);

    // In an entry it means "Next →".
    auto* preview = find<QWidget>("loadPreview");
    preview->setFocus();
    QTest::keyClick(preview, Qt::Key_Return);
    finish_work();
    ASSERT_EQ(app.current_page(), 2);
    auto* entry = content()->findChild<QLineEdit*>(QStringLiteral("facilityNameEntry"));
    ASSERT_NE(entry, nullptr);
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Return);
    finish_work();
    ASSERT_EQ(app.current_page(), 3);

    // On "← Back" it goes back, not on.
    back_button()->setFocus();
    QTest::keyClick(back_button(), Qt::Key_Return);
    finish_work();
    EXPECT_EQ(app.current_page(), 2);
}

}  // namespace
}  // namespace kestrune
