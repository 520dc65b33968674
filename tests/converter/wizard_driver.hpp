#pragma once
// Drives the real wizard window in tests: a shown ConverterApp on scripted
// dialogs, files or tables for it to load, and its widgets found by name and
// read back (texts and colours).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/profile.hpp"
#include "converter/column_page.hpp"
#include "converter/converter_app.hpp"
#include "converter/facility_page.hpp"
#include "converter/load_page.hpp"
#include "converter/scripted_dialogs.hpp"
#include "converter/summary_page.hpp"
#include "gui_wait.hpp"
#include "matching/matcher.hpp"
#include "readers/source_table.hpp"
#include "table_builder.hpp"

namespace kestrune::testing {

// A widget's face and text colours as #rrggbb.
inline QString face(const QWidget* w) { return w->palette().color(QPalette::Window).name(); }
inline QString ink(const QWidget* w) { return w->palette().color(QPalette::WindowText).name(); }

// A CSV of `cols` columns named A, B, C, … and `rows` data rows of numbers.
inline QByteArray letter_grid_csv(int cols, int rows) {
    QByteArrayList names, cells;
    for (int c = 0; c < cols; ++c) {
        names << QByteArray(1, static_cast<char>('A' + c));
        cells << QByteArray::number(c);
    }
    QByteArray csv = names.join(',') + '\n';
    const QByteArray line = cells.join(',') + '\n';
    for (int r = 0; r < rows; ++r) csv += line;
    return csv;
}

// The column page's row of `field` ("Stock Quantity" included) and its list,
// found anywhere in `root`.
inline QFrame* mapping_row_in(QWidget* root, const QString& field) {
    for (auto* row : root->findChildren<QFrame*>(QStringLiteral("mappingRow"))) {
        if (row->property("field").toString() == field) return row;
    }
    ADD_FAILURE() << "no mapping row for " << field.toStdString();
    return nullptr;
}
inline QComboBox* mapping_list_in(QWidget* root, const QString& field) {
    QFrame* row = mapping_row_in(root, field);
    return row ? row->findChild<QComboBox*>(QStringLiteral("mappingList")) : nullptr;
}

// A profile saved in `folder` for a register whose header is the first line
// of `csv`, so that step 1 offers it (the profile banner).
inline void save_profile_for(const QString& folder, const QByteArray& csv) {
    std::vector<std::string> columns;
    for (const QByteArray& c : csv.left(csv.indexOf('\n')).split(','))
        columns.push_back(c.trimmed().toStdString());
    ConversionChoices choices;
    choices.col_map = match_columns(columns);
    choices.fac_col = detect_facility_col(columns).column;
    ASSERT_TRUE(QDir().mkpath(folder));
    save_profile(QFile::encodeName(QDir(folder).filePath(
                                       QString::fromStdString(profile_file_name(columns))))
                     .toStdString(),
                 make_profile(choices, columns, "register.csv", std::time(nullptr)));
}

class Wizard : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Each test its own saved profiles: tests run side by side.
        app.profiles().set_folder(dir.filePath(QStringLiteral("profiles")));
        app.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    }
    // What one test's window remembered is not the next test's.
    void TearDown() override { QSettings().clear(); }

    // Writes `content` to `name` in a fresh folder and returns its path.
    QString write_file(const QString& name, const QByteArray& content) {
        QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    template <typename W>
    W* find(const char* name) {
        W* w = app.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no widget named " << name;
        return w;
    }

    // Mouse input goes to the widget's window as the window system delivers
    // it: that is what makes pointer enter/leave happen and what a modal
    // dialog blocks. (QTest's QWidget overloads may send straight to the widget.)
    // The click waits until the widget is laid out where the pointer reaches
    // it, and then for the work the click starts (reading, building rows,
    // writing).
    void click(QWidget* w) {
        press(w);
        finish_work();
    }
    // A click that does not wait for the work it starts.
    static void press(QWidget* w) {
        ASSERT_TRUE(wait_until([w] { return under_pointer(w); }))
            << "the pointer never reached " << w->objectName().toStdString();
        QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, in_window(w));
    }
    // Waits until no work runs off the window's thread — the footer's or a
    // dialog's, including work that the end of other work started — and the
    // page it built is laid out.
    void finish_work() {
        settle();
        const auto idle = [this] {
            for (auto* w : app.findChildren<WorkRunner*>())
                if (w->busy()) return false;
            return true;
        };
        ASSERT_TRUE(wait_until(idle)) << "the work did not end";
        settle();
    }
    // The dialog named `name` once it is on screen; null (and a failure) if
    // it never comes.
    QDialog* shown_dialog(const char* name) {
        QDialog* d = nullptr;
        const bool shown = wait_until([&] {
            d = app.findChild<QDialog*>(QString::fromLatin1(name));
            return d != nullptr && d->isVisible();
        });
        if (!shown) {
            ADD_FAILURE() << "no dialog " << name;
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        return d;
    }
    // The pointer is the application's, not the window's: it is moved off
    // first so that a fresh window sees it come in.
    static void point_at(QWidget* w) {
        ASSERT_TRUE(wait_until([w] { return under_pointer(w); }));
        QTest::mouseMove(w->window()->windowHandle(), QPoint(1, 1));
        QTest::mouseMove(w->window()->windowHandle(), in_window(w));
    }

    // Replaces what the entry holds by `text`, key by key.
    static void type_into(QLineEdit* entry, const QString& text) {
        entry->selectAll();
        QTest::keyClicks(entry, text);
        if (text.isEmpty()) QTest::keyClick(entry, Qt::Key_Delete);
    }

    void click_next() { click(next_button()); }
    void click_back() { click(back_button()); }

    // On step 4: the path typed into "Save As:", then "Export →"; the
    // completion box's offer to open the folder is declined.
    void export_to(const QString& path) {
        ASSERT_EQ(app.current_page(), 4);
        type_into(find<QLineEdit>("outputPathEntry"), path);
        dialogs.yes_no_answers = {false};
        click_next();
        ASSERT_EQ(next_button()->text(), "Done  ✓") << "export did not succeed";
    }
    void back_to_load_page() {
        while (app.current_page() > 1) click_back();
    }

    // The window's parts, as the user finds them.
    QPushButton* next_button() { return find<QPushButton>("nextButton"); }
    QPushButton* back_button() { return find<QPushButton>("backButton"); }
    QPushButton* cancel_button() { return find<QPushButton>("cancelButton"); }
    QWidget* content() { return find<QWidget>("content"); }

    // Picks `path` in the "Browse…" dialog, as the user would.
    void browse_to(const std::optional<QString>& path) {
        dialogs.open_answers.push_back(path);
        click(find<QPushButton>("browseButton"));
    }

    QFrame* mapping_row(const QString& field) { return mapping_row_in(&app, field); }
    QComboBox* mapping_list(const QString& field) { return mapping_list_in(&app, field); }

    // From step 1 to step 4 as the user goes: loads `csv` through "Browse…",
    // types `names` into the facility entries in their order, sets each
    // mapping list of `lists` (field -> list text) and ticks the carry boxes
    // whose text is in `ticks` (unticking the others), answering yes to any
    // question on the way.
    void drive_to_summary(const QByteArray& csv, const QStringList& names,
                          const std::vector<std::pair<QString, QString>>& lists,
                          const QStringList& ticks = {}) {
        browse_to(write_file("register.csv", csv));
        ASSERT_TRUE(app.state().src_df.has_value()) << "register not loaded";
        click_next();
        ASSERT_EQ(app.current_page(), 2);
        auto entries = content()->findChildren<QLineEdit*>(QStringLiteral("facilityNameEntry"));
        ASSERT_EQ(entries.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) type_into(entries[i], names[i]);
        click_next();
        ASSERT_EQ(app.current_page(), 3);
        set_lists_and_go_on(lists, ticks);
    }

    // On step 3: sets the lists and the carry boxes, then "Next →" to step 4.
    void set_lists_and_go_on(const std::vector<std::pair<QString, QString>>& lists,
                             const QStringList& ticks) {
        for (const auto& [field, text] : lists) {
            QComboBox* list = mapping_list(field);
            ASSERT_NE(list, nullptr);
            ASSERT_GE(list->findText(text), 0) << "no " << text.toStdString() << " in the list";
            list->setCurrentText(text);
        }
        for (auto* box : content()->findChildren<QCheckBox*>(QStringLiteral("carryBox")))
            box->setChecked(ticks.contains(box->text()));
        dialogs.yes_no_answers = {true};
        click_next();
        ASSERT_EQ(app.current_page(), 4);
        dialogs.shown.clear();
        dialogs.yes_no_answers.clear();
    }

    // Every label text on the current page.
    QStringList page_texts() {
        QStringList out;
        for (auto* l : content()->findChildren<QLabel*>()) out << l->text();
        return out;
    }

    QString status() { return find<QLabel>("statusLabel")->text(); }
    QString panel_text() { return find<QLabel>("loadInfoLabel")->text(); }
    QString path_entry() { return find<QLineEdit>("sourcePathEntry")->text(); }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    ConverterApp app{dialogs};
};

// One step page on its own, over a state the test sets up as earlier steps
// would have left it: a window of the page's own with a footer's parts.
class PageHost : public ::testing::Test {
  protected:
    PageHost() {
        (new QVBoxLayout(&content))->setContentsMargins(0, 0, 0, 0);
        content.setObjectName(QStringLiteral("content"));
        window.resize(860, 560);
        content.setParent(&window);
        content.resize(window.size());
    }

    // The page `Page` built anew, as the step's showing builds it.
    template <typename Page>
    Page* show() {
        delete shown;
        auto* page = new Page(&content, ctx);
        shown = page;
        window.show();
        return page;
    }
    void load_table(SourceTable table) {
        state.src_headers = table.columns();
        state.src_df = std::move(table);
    }
    // Every label text on the page.
    QStringList page_texts() {
        QStringList out;
        for (auto* l : content.findChildren<QLabel*>()) out << l->text();
        return out;
    }
    QFrame* mapping_row(const QString& field) { return mapping_row_in(&content, field); }
    QComboBox* mapping_list(const QString& field) { return mapping_list_in(&content, field); }

    ScriptedDialogs dialogs;
    WizardState state;
    QWidget window;
    QWidget content;
    QProgressBar bar{&window};
    QPushButton cancel{&window};
    QPushButton next{&window};
    BoundText status;
    WorkRunner work{&bar, &cancel, status, {&content}, &window};
    remembered::Folders folders;
    ProfileSession profiles;
    WizardContext ctx{state, dialogs, work, status, next, folders, profiles, window};
    QWidget* shown = nullptr;
};

}  // namespace kestrune::testing
