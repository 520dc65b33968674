// The summary and export step: facility table, warnings, output path, export outcomes.
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include "converter/palette.hpp"
#include "converter/scripted_dialogs.hpp"
#include "matching/vocabulary.hpp"
#include "page_probe.hpp"

namespace kestrune {
namespace {

using testing::ScriptedDialogs;

ColumnMap all_mapped() {
    ColumnMap m;
    for (std::string_view f : MAPPABLE_FIELDS) m[std::string(f)] = {"Tag", 100};
    m["Serial Number"] = {"S/N", 100};
    return m;
}

class SummaryPage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        testing::load_table(
            app, testing::make_table(
                     {"Plant", "Tag", "S/N"},
                     {{"N", "t1", "A"}, {"E", "t2", "B"}, {"N", "t3", "A"}, {"W", "t4", "C"}}));
        app.fac_col = "Plant";
        app.fac_map = {{"N", "North"}, {"E", "East"}, {"W", "West"}};
        app.col_map = all_mapped();
    }
    std::vector<QFrame*> facility_rows() {
        auto rows = app.content->findChildren<QFrame*>("facility_row");
        return {rows.begin(), rows.end()};
    }
    static QStringList texts_of(QWidget* row) {
        QStringList out;
        for (auto* l : row->findChildren<QLabel*>()) out << l->text();
        return out;
    }
    QString in_dir(const char* name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    ConverterApp app{dialogs};
};

TEST_F(SummaryPage, TableAlternatesRowsAndTotalsWithDuplicateWarningOnly) {
    app._show_summary_page();
    std::vector<QFrame*> rows = facility_rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(texts_of(rows[0]), (QStringList{"North", "2", "10 / 10", "None", "1", "Review"}));
    EXPECT_EQ(texts_of(rows[1]), (QStringList{"East", "1", "10 / 10", "None", "0", "Ready"}));
    EXPECT_EQ(testing::face(rows[0]), palette::WHITE);
    EXPECT_EQ(testing::face(rows[1]), palette::LIGHT_BG);
    EXPECT_EQ(testing::face(rows[2]), palette::WHITE);
    EXPECT_EQ(testing::ink(rows[0]->findChildren<QLabel*>()[5]), palette::AMBER_FG);
    EXPECT_EQ(testing::ink(rows[1]->findChildren<QLabel*>()[5]), palette::GREEN_FG);
    auto* total = app.content->findChild<QFrame*>("total_row");
    EXPECT_EQ(texts_of(total), (QStringList{"TOTAL", "4", "", "", "1", ""}));
    EXPECT_EQ(testing::face(total), palette::LIGHT_BG);
    EXPECT_EQ(app.content->findChild<QLabel*>("unmapped_warning"), nullptr);
    auto* dup = app.content->findChild<QLabel*>("duplicate_warning");
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->text(), "⚠  1 duplicate serial number(s) detected. Review before uploading.");
}

TEST_F(SummaryPage, UnmappedFieldWarnsAndEveryFacilityNeedsReview) {
    app.col_map["Product Family"] = {};
    app.col_map["Serial Number"] = {"Tag", 100};  // no duplicates now
    app._show_summary_page();
    for (QFrame* row : facility_rows()) {
        EXPECT_EQ(texts_of(row)[2], "9 / 10");
        EXPECT_EQ(texts_of(row)[3], "Product Family");
        EXPECT_EQ(texts_of(row)[5], "Review");
    }
    auto* warning = app.content->findChild<QLabel*>("unmapped_warning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(),
              "⚠  Unmapped fields: Product Family  — these columns will be blank in the output.");
    EXPECT_EQ(app.content->findChild<QLabel*>("duplicate_warning"), nullptr);
}

TEST_F(SummaryPage, TickedCarryColumnsAreKeptInTheirOrder) {
    app.carry_vars.emplace_back("Tag", std::make_unique<BoundFlag>(false));
    app.carry_vars.emplace_back("Plant", std::make_unique<BoundFlag>(true));
    app._show_summary_page();
    EXPECT_EQ(app._keep_optional, (std::vector<std::string>{"Plant"}));
    EXPECT_EQ(app._rows.columns().size(), 11u);
}

TEST_F(SummaryPage, DefaultPathOnlyWhileEmptyAndChosenPathSurvivesBackAndNext) {
    app._show_summary_page();
    EXPECT_EQ(app.out_path_var.value(),
              QDir::toNativeSeparators(QDir::homePath() + "/Desktop/inventory_master.xlsx"));
    EXPECT_EQ(app.content->findChild<QLineEdit*>("out_path_entry")->text(),
              app.out_path_var.value());

    dialogs.save_answers = {std::nullopt, in_dir("picked.xlsx")};
    app._choose_output();
    EXPECT_EQ(app.out_path_var.value(),
              QDir::toNativeSeparators(QDir::homePath() + "/Desktop/inventory_master.xlsx"));
    app._choose_output();
    ASSERT_EQ(dialogs.save_requests.size(), 2u);
    const SaveFileRequest& req = dialogs.save_requests[1];
    EXPECT_EQ(req.title, "Save inventory_master as…");
    EXPECT_EQ(req.default_suffix, "xlsx");
    EXPECT_EQ(req.filter, "Excel Workbook (*.xlsx)");
    EXPECT_EQ(req.initial_path, QDir(QDir::homePath()).filePath("inventory_master.xlsx"));
    EXPECT_EQ(app.content->findChild<QLineEdit*>("out_path_entry")->text(), in_dir("picked.xlsx"));

    app._back();
    ASSERT_EQ(app.current_page, 3);
    app._next();
    ASSERT_EQ(app.current_page, 4);
    EXPECT_EQ(app.out_path_var.value(), in_dir("picked.xlsx"));
}

TEST_F(SummaryPage, BlankPathWarnsAndChangesNothing) {
    app._show_summary_page();
    app.out_path_var.set("  \t ");
    app._do_export();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "warning");
    EXPECT_EQ(dialogs.shown[0].title, "No Path");
    EXPECT_EQ(dialogs.shown[0].text, "Please specify a save location.");
    EXPECT_EQ(app.btn_next->text(), "Export →");
    EXPECT_TRUE(app.btn_next->isEnabled());
}

TEST_F(SummaryPage, UnwritablePathFailsAndRestoresExportButton) {
    app._show_summary_page();
    const QString path = in_dir("missing-folder/out.xlsx");
    app.out_path_var.set(path);
    app._do_export();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "error");
    EXPECT_EQ(dialogs.shown[0].title, "Export Failed");
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("Could not save file:\n"));
    EXPECT_GT(dialogs.shown[0].text.size(), QString("Could not save file:\n").size());
    EXPECT_EQ(app.btn_next->text(), "Export →");
    EXPECT_TRUE(app.btn_next->isEnabled());
    EXPECT_EQ(app.btn_next->palette().color(QPalette::Button).name(), palette::BRAND_ACCENT);
    EXPECT_FALSE(QFileInfo::exists(in_dir("missing-folder")));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(SummaryPage, SuccessReportsWithSeparatorsAndSecondClickExportsAgain) {
    std::vector<std::vector<std::string_view>> many(1234, {"N", "t", "x"});
    testing::load_table(app, testing::make_table({"Plant", "Tag", "S/N"}, many));
    app._show_summary_page();
    const QString path = in_dir("out.xlsx");
    app.out_path_var.set("  " + path + " ");
    dialogs.yes_no_answers = {true, false};
    app._do_export();

    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(app.btn_next->text(), "Done  ✓");
    EXPECT_TRUE(app.btn_next->isEnabled());
    EXPECT_EQ(app.btn_next->palette().color(QPalette::Button).name(), palette::GREEN_FG);
    EXPECT_EQ(app.status_var.value(), "Exported 1,234 rows → out.xlsx");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Export Complete");
    EXPECT_EQ(dialogs.shown[0].text,
              "inventory_master.xlsx saved successfully.\n\nRows:    1,234\n"
              "Output:  " +
                  path + "\n\nOpen the output folder?");
    EXPECT_EQ(dialogs.opened_folders, (std::vector<QString>{dir.path()}));
    // The on-screen table keeps plain counts.
    EXPECT_TRUE(testing::page_texts(app).contains("1234"));

    QFile::remove(path);
    app._next();  // "Done  ✓" exports again
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.opened_folders.size(), 1u);
}

TEST_F(SummaryPage, FolderThatCannotBeOpenedIsNotAnExportFailure) {
    app._show_summary_page();
    const QString path = in_dir("out.xlsx");
    app.out_path_var.set(path);
    dialogs.yes_no_answers = {true};
    dialogs.open_folder_ok = false;
    app._do_export();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(app.btn_next->text(), "Done  ✓");
    EXPECT_TRUE(app.status_var.value().contains(path));
    EXPECT_TRUE(app.status_var.value().contains("could not be opened"));
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

}  // namespace
}  // namespace kestrune
