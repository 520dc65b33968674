// The frame around the steps: start-up state, step marking, navigation,
// window sizes, the icon and the wheel rules of scrollable panels.
#include "wizard_driver.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "converter/palette.hpp"

namespace kestrune {
namespace {

using testing::wait_until;

using testing::Wizard;

// Written in lower case because ink() returns QColor::name(), which is lower-case #rrggbb. The
// colours are compared as strings, so "#3D6A8A" would never match.
const char* DOT_UNLIT = "#3d6a8a";

// The four dots of the step indicator, left to right.
QStringList dot_inks(ConverterApp& app) {
    // Without the indicator the list stays empty. That can't equal the four entries of lit_dots(),
    // so the caller's comparison fails instead of the test crashing on a null frame.
    QStringList inks;
    auto* dots = app.findChild<QFrame*>(QStringLiteral("stepDots"));
    if (!dots) return inks;
    // Only the frame's own labels count, and they come in child order, so left to right holds as
    // long as the dots are created in that order.
    for (QLabel* dot : dots->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        inks << testing::ink(dot);
    return inks;
}

// The inks expected at step n: every dot up to and including n is lit, not just the current one.
// lit_dots(2) gives white, white, unlit, unlit.
QStringList lit_dots(int n) {
    QStringList inks;
    for (int i = 0; i < 4; ++i) inks << (i < n ? palette::WHITE : DOT_UNLIT);
    return inks;
}

TEST_F(Wizard, StartsOnStepOneReadyToLoad) {
    EXPECT_EQ(app.windowTitle(), "Kestrune Inventory Converter  v1.0  |  Drevanth LLC");
    EXPECT_EQ(app.current_page(), 1);
    EXPECT_EQ(find<QLabel>("stepLabel")->text(), "Step 1 of 4");
    EXPECT_EQ(dot_inks(app), lit_dots(1));
    EXPECT_FALSE(back_button()->isEnabled());
    EXPECT_TRUE(next_button()->isEnabled());
    EXPECT_EQ(next_button()->text(), "Next →");
    // Colours are read through QColor::name(), so the palette constants have to be lower-case
    // #rrggbb strings for this to match.
    EXPECT_EQ(next_button()->palette().color(QPalette::Button).name(), palette::BRAND_ACCENT);
    // The face is painted, not only stored.
    EXPECT_EQ(next_button()->grab().toImage().pixelColor(1, 1).name(), palette::BRAND_ACCENT);
    EXPECT_EQ(status(), "Load a spreadsheet to begin.");
    EXPECT_EQ(app.size(), QSize(860, 680));
}

TEST_F(Wizard, HeaderAndFooterKeepTheirHeightsAndTheWindowItsMinimum) {
    QWidget* header = find<QWidget>("header");
    QWidget* footer = find<QWidget>("footer");
    for (QSize asked : {QSize(1200, 900), QSize(300, 200)}) {
        app.resize(asked);
        // expandedTo() takes the larger value of each dimension: 1200x900 stays as asked, while
        // 300x200 becomes the minimum of 720x620.
        const QSize expected = asked.expandedTo(QSize(720, 620));
        // A resize reaches the window and then its layout some time after resize() returns, so
        // both are waited for. The checks below repeat the condition because they print the actual
        // numbers when the wait runs out.
        EXPECT_TRUE(wait_until([&] {
            return app.size() == expected &&
                   content()->height() == app.centralWidget()->height() - 56 - 52;
        }));
        EXPECT_EQ(app.size(), expected);
        EXPECT_EQ(header->height(), 56);
        EXPECT_EQ(footer->height(), 52);
        EXPECT_EQ(content()->height(), app.centralWidget()->height() - 56 - 52);
    }
}

struct StepCase {
    int n;
    QString next_label;
};
// gtest finds this through the argument's type and prints "step 3" for a failing case instead of
// the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << "step " << c.n; }

// Wizard is already a ::testing::Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base and make the calls ambiguous.
class MarkingAStep : public Wizard, public ::testing::WithParamInterface<StepCase> {};

TEST_P(MarkingAStep, SetsLabelDotsButtonsAndUndoesWhatAnExportLeft) {
    const StepCase& c = GetParam();
    // What an export leaves on the Next button.
    next_button()->setEnabled(false);
    // Together with the disabled state and the green face this makes three separate leftovers, and
    // _set_step() has to undo each one. The checks further down read them back one by one.
    next_button()->setText("Exporting…");
    QPalette done = next_button()->palette();
    done.setColor(QPalette::Button, QColor(palette::GREEN_FG));
    next_button()->setPalette(done);

    // Called directly, so only the frame changes and no page is built for the step. That is why
    // the status line must still hold the text of step 1, whichever step is marked.
    app._set_step(c.n, c.next_label);

    EXPECT_EQ(app.current_page(), c.n);
    EXPECT_EQ(find<QLabel>("stepLabel")->text(), QString("Step %1 of 4").arg(c.n));
    EXPECT_EQ(dot_inks(app), lit_dots(c.n));
    EXPECT_EQ(back_button()->isEnabled(), c.n > 1);
    EXPECT_TRUE(next_button()->isEnabled());
    EXPECT_EQ(next_button()->text(), c.next_label);
    EXPECT_EQ(next_button()->palette().color(QPalette::Button).name(), palette::BRAND_ACCENT);
    EXPECT_EQ(status(), "Load a spreadsheet to begin.") << "the status line is the page's";
}

INSTANTIATE_TEST_SUITE_P(Steps, MarkingAStep,
                         ::testing::Values(StepCase{1, "Next →"}, StepCase{2, "Next →"},
                                           StepCase{3, "Next →"}, StepCase{4, "Export →"}));

TEST_F(Wizard, BackOnStepOneDoesNothingEvenWhenInvoked) {
    QLineEdit* entry = find<QLineEdit>("sourcePathEntry");
    // The slot is called directly first, since a click on the disabled button would never reach
    // it. The real click follows.
    app._back();
    click_back();
    EXPECT_EQ(app.current_page(), 1);
    // The same pointer as before means the page was left alone: a rebuild would have put a new
    // entry in its place.
    EXPECT_EQ(find<QLineEdit>("sourcePathEntry"), entry) << "the page was not rebuilt";
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Wizard, BackAndNextRebuildPagesFromState) {
    browse_to(write_file("plants.csv", "Plant,Make\nNorth,ABB\nSouth,Siemens\n"));
    // Read before leaving the page, because the entry that holds it is destroyed on the way to
    // step 2. After Back, the new entry can only get the text from the stored state.
    const QString path = path_entry();
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    EXPECT_EQ(find<QLabel>("stepLabel")->text(), "Step 2 of 4");
    EXPECT_EQ(dot_inks(app), lit_dots(2));
    EXPECT_TRUE(back_button()->isEnabled());
    EXPECT_EQ(status(), "Map facility names to your licensed Asset values.");
    // findChild() is used directly for widgets that should be absent, because the fixture's find()
    // reports a failure when it gets null.
    EXPECT_EQ(content()->findChild<QLineEdit*>("sourcePathEntry"), nullptr)
        << "the Load page is gone";

    click_back();
    EXPECT_EQ(app.current_page(), 1);
    EXPECT_FALSE(back_button()->isEnabled());
    EXPECT_EQ(path_entry(), path);
    // The file has three lines, but the header is not counted, which leaves two rows.
    EXPECT_TRUE(panel_text().startsWith("  Rows: 2     Columns: 2"));
    EXPECT_EQ(testing::ink(find<QLabel>("loadInfoLabel")), palette::TEXT_DARK);
    EXPECT_EQ(status(), "Load a spreadsheet to begin.");
    EXPECT_EQ(content()->findChild<QLabel*>("facilityCountLabel"), nullptr);
}

// The widgets of the window that show text and ask for a family other than
// Arial: they would render in the platform's face.
QStringList not_in_arial(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool shows_text = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                                qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
        // font() holds the family that was asked for, not the one the platform substitutes, so the
        // check also works on machines without Arial.
        if (shows_text && w->font().family() != "Arial") {
            out << QString("%1 '%2' in %3")
                       .arg(w->metaObject()->className(), w->objectName(), w->font().family());
        }
    }
    return out;
}

TEST_F(Wizard, EveryTextOfEveryStepAsksForArial) {
    // The two unnamed columns in the header are what bring up the header-problem dialog, so its
    // texts can be checked as well.
    browse_to(write_file("bad.csv", "Plant,,,Make\nN,1,2,ABB\n"));
    auto* dialog = app.findChild<QDialog*>("headerWarningDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(not_in_arial(&app), QStringList()) << "the header-problem dialog";
    dialog->close();

    browse_to(write_file("r.csv", "Plant,Make,Model,Serial,Qty,Cost Centre\nN,ABB,X1,S1,2,CC1\n"));
    for (int step = 1; step <= 4; ++step) {
        // Stops at the first step that isn't reached. Otherwise the later rounds would check the
        // wrong page under the wrong step number.
        ASSERT_EQ(app.current_page(), step);
        EXPECT_EQ(not_in_arial(&app), QStringList()) << "step " << step;
        if (step == 3) {
            // Without carried columns step 3 would have no tick boxes, and the font check would
            // pass without having seen one.
            ASSERT_FALSE(app.state().carry_vars.empty()) << "the tick boxes are shown";
        }
        // On step 4 the same button exports, so the walk ends there.
        if (step < 4) click_next();
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// The icon is compiled in: a working directory without it, or with a damaged
// file of that name, changes nothing.
struct IconCase {
    const char* name;
    bool garbage_in_working_dir;
};
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

// Not based on Wizard, whose window is built as a member before the test body runs. Here the
// window must be built after the working directory has changed.
class WindowIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(WindowIcon, IsOursWhereverTheProgramStarts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (GetParam().garbage_in_working_dir) {
        QFile f(dir.filePath("kestrune_icon.ico"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an icon");
    }
    // The working directory belongs to the whole process. It is put back before `dir` goes out of
    // scope, so later tests don't start in a deleted folder and the folder isn't in use when it is
    // removed.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    testing::ScriptedDialogs dialogs;
    {
        // The inner scope destroys the window while the working directory is still the temporary
        // one. The dialogs are declared outside it because the window uses them for as long as it
        // lives.
        ConverterApp app(dialogs);
        // Set only when the window has an icon of its own. Without this check windowIcon() could
        // answer with the application's icon and the sizes below would say nothing about the
        // window.
        EXPECT_TRUE(app.testAttribute(Qt::WA_SetWindowIcon));
        const QList<QSize> sizes = app.windowIcon().availableSizes();
        for (int side : {16, 32, 48, 256}) {
            EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
        }
        EXPECT_EQ(app.current_page(), 1);
    }
    QDir::setCurrent(previous);
    EXPECT_TRUE(dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(WorkingDirectory, WindowIcon,
                         ::testing::Values(IconCase{"Empty", false},
                                           IconCase{"DamagedIconFile", true}));

// A panel of 80 rows on the content area, scrolled half-way down.
class Panel : public Wizard {
  protected:
    void SetUp() override {
        // Must come first: it shows the window, and without a shown window the panel would get no
        // real layout and no scroll range.
        Wizard::SetUp();
        app._clear();
        auto* page = new QFrame(content());
        content()->layout()->addWidget(page);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(44, 24, 44, 24);
        panel = ConverterApp::_make_scrollable(page, 200);
        column->addWidget(panel.outer, 1);
        for (int i = 0; i < 80; ++i) {
            auto* row = new QLabel(QString("row %1").arg(i), panel.inner);
            row->setFixedWidth(300);
            panel.inner->layout()->addWidget(row);
            this->rows.push_back(row);
        }
        bar = panel.canvas->verticalScrollBar();
        // The range is known only after layout, and a value set earlier would be clamped. With
        // more than 20 steps in all, the middle leaves about 10 on either side, so no turn in
        // these tests is cut short by an end of the range.
        ASSERT_TRUE(wait_until([&] { return bar->maximum() > 20 * bar->singleStep(); }));
        bar->setValue(bar->maximum() / 2);
    }

    // The row half-way down the view.
    QLabel* shown_row() {
        QWidget* view = panel.canvas->viewport();
        // childAt() may also hit a gap between rows or nothing at all. Neither is in `rows`, so
        // the result is null and callers must check it.
        QWidget* at = view->childAt(QPoint(10, view->height() / 2));
        auto it = std::find(rows.begin(), rows.end(), at);
        return it == rows.end() ? nullptr : *it;
    }

    // Sends one wheel turn to the widget under the pointer; returns how many
    // scroll units the view moved down.
    int turn(QWidget* under_pointer, int delta) { return turn(under_pointer, delta, bar); }

    // The same, read on `scrolled`.
    static int turn(QWidget* under_pointer, int delta, QScrollBar* scrolled) {
        const int before = scrolled->value();
        const QPointF at = QPointF(under_pointer->rect().center());
        // The turn is carried by the angle delta alone, 120 to a notch and positive for up; the
        // pixel delta stays empty.
        QWheelEvent event(at, QPointF(under_pointer->mapToGlobal(at.toPoint())), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);  // as from the window system
        // notify() is called directly because sendEvent() would clear the spontaneous mark set
        // above.
        qApp->notify(under_pointer, &event);
        // Positive is down. The division drops any remainder, so a move of less than one step
        // reads as 0.
        return (scrolled->value() - before) / scrolled->singleStep();
    }

    ScrollablePanel panel{};
    QScrollBar* bar = nullptr;
    std::vector<QLabel*> rows;
};

// The deltas are sent one after another and units_down is the sum of the moves. Its sign is
// opposite to theirs: a delta of 120 is one unit up, so -1.
struct WheelCase {
    const char* name;
    std::vector<int> deltas;
    int units_down;
};
void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

class WheelTurns : public Panel, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTurns, ScrollOneUnitPerWholeNotch) {
    QWidget* row = shown_row();
    ASSERT_NE(row, nullptr);
    // The panel answers the wheel only while the pointer is over its canvas, so without this each
    // case would read 0.
    point_at(row);
    int moved = 0;
    for (int d : GetParam().deltas) moved += turn(row, d);
    EXPECT_EQ(moved, GetParam().units_down);
}

// Part-notches add up until they make 120: twelve times -10 is one unit down. In the reversal case
// the first -90 drops the stored 90 and the second makes -180, one whole notch. Had the 90 been
// kept, the sum would be -90 and nothing would move.
INSTANTIATE_TEST_SUITE_P(
    Deltas, WheelTurns,
    ::testing::Values(WheelCase{"NotchUp", {120}, -1}, WheelCase{"TwoNotchesUp", {240}, -2},
                      WheelCase{"NotchDown", {-120}, 1}, WheelCase{"HalfUp", {60}, 0},
                      // The floor of -60/120 would step down here, and a touchpad's
                      // stream of small negative deltas would race downwards.
                      WheelCase{"HalfDown", {-60}, 0}, WheelCase{"TwoHalvesUp", {60, 60}, -1},
                      WheelCase{"TwoHalvesDown", {-60, -60}, 1},
                      WheelCase{"TouchpadDown", std::vector<int>(12, -10), 1},
                      WheelCase{"TouchpadUp", std::vector<int>(24, 10), -2},
                      // Turning back forgets the part-notch of the other way.
                      WheelCase{"ReversalForgetsPartNotch", {90, -90, -90}, 1}));

TEST_F(Panel, WheelScrollsOnlyWhileThePointerIsOverTheCanvas) {
    QWidget* row = shown_row();
    ASSERT_NE(row, nullptr);
    point_at(row);
    EXPECT_EQ(turn(row, -120), 1) << "over a row";

    point_at(bar);
    // A scroll bar scrolls itself on a wheel turn (three steps a notch), so
    // the panel's bar standing still shows that the canvas held the turn back.
    QScrollBar bare(Qt::Vertical);
    // Same range, steps and position as the panel's bar, so the two differ only in where they
    // live.
    bare.setRange(bar->minimum(), bar->maximum());
    bare.setSingleStep(bar->singleStep());
    bare.setPageStep(bar->pageStep());
    bare.setValue(bar->value());
    bare.show();
    // Proves that the event built by turn() is one a scroll bar acts on; otherwise the 0 expected
    // next would mean nothing.
    ASSERT_GT(turn(&bare, -120, &bare), 0) << "a bar outside any panel scrolls";
    EXPECT_EQ(turn(bar, -120), 0) << "over the scroll bar";

    point_at(panel.canvas->viewport());
    EXPECT_EQ(turn(panel.canvas->viewport(), 120), -1) << "back over the canvas";

    QWidget* status_line = find<QLabel>("statusLabel");
    point_at(status_line);
    EXPECT_EQ(turn(status_line, 120), 0) << "off the panel";
    // The event goes straight to the row while the pointer rests on the status line, so it is the
    // pointer's place that decides, not the widget that receives the event.
    EXPECT_EQ(turn(row, 120), 0) << "no handler until the pointer comes back";
}

}  // namespace
}  // namespace kestrune
