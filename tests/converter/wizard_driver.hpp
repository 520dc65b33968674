#pragma once
// Drives the real wizard window in tests: a shown ConverterApp on scripted
// dialogs, files or tables for it to load, and its widgets found by name and
// read back (texts and colours).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <string_view>
#include <vector>

#include "converter/converter_app.hpp"
#include "converter/scripted_dialogs.hpp"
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

class Wizard : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    }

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
    static void click(QWidget* w) {
        QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, in_window(w));
    }
    // The pointer is the application's, not the window's: it is moved off
    // first so that a fresh window sees it come in.
    static void point_at(QWidget* w) {
        QTest::mouseMove(w->window()->windowHandle(), QPoint(1, 1));
        QTest::mouseMove(w->window()->windowHandle(), in_window(w));
    }
    static QPoint in_window(QWidget* w) { return w->mapTo(w->window(), w->rect().center()); }

    // Replaces what the entry holds by `text`, key by key.
    static void type_into(QLineEdit* entry, const QString& text) {
        entry->selectAll();
        QTest::keyClicks(entry, text);
        if (text.isEmpty()) QTest::keyClick(entry, Qt::Key_Delete);
    }

    void click_next() { click(app.btn_next); }
    void click_back() { click(app.btn_back); }

    // Picks `path` in the "Browse…" dialog, as the user would.
    void browse_to(const std::optional<QString>& path) {
        dialogs.open_answers.push_back(path);
        click(find<QPushButton>("browseButton"));
    }

    // Puts a table into the window as an accepted load on step 1 would.
    void load_table(SourceTable table) {
        app.src_headers = table.columns();
        app.src_df = std::move(table);
    }

    // The column page's row of `field` ("Stock Quantity" included) and its list.
    QFrame* mapping_row(const QString& field) {
        for (auto* row : app.content->findChildren<QFrame*>(QStringLiteral("mappingRow"))) {
            if (row->property("field").toString() == field) return row;
        }
        ADD_FAILURE() << "no mapping row for " << field.toStdString();
        return nullptr;
    }
    QComboBox* mapping_list(const QString& field) {
        QFrame* row = mapping_row(field);
        return row ? row->findChild<QComboBox*>(QStringLiteral("mappingList")) : nullptr;
    }

    // Every label text on the current page.
    QStringList page_texts() {
        QStringList out;
        for (auto* l : app.content->findChildren<QLabel*>()) out << l->text();
        return out;
    }

    QString status() { return find<QLabel>("statusLabel")->text(); }
    QString panel_text() { return find<QLabel>("loadInfoLabel")->text(); }
    QString path_entry() { return find<QLineEdit>("sourcePathEntry")->text(); }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    ConverterApp app{dialogs};
};

}  // namespace kestrune::testing
