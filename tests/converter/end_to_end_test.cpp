// The real window from a register file to a saved inventory master, read back
// with an independent reader (openpyxl).
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "converter/scripted_dialogs.hpp"
#include "page_probe.hpp"

namespace kestrune {
namespace {

using testing::ScriptedDialogs;
using Sheet = std::vector<QStringList>;

// Every sheet as rows of cell texts; numbers as Python prints them, empty cells "".
constexpr const char* DUMP_WORKBOOK = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
def text(v):
    return "" if v is None else str(v)
print(json.dumps({ws.title: [[text(v) for v in row] for row in ws.iter_rows(values_only=True)]
                  for ws in wb.worksheets}))
)";

std::map<QString, Sheet> read_back(const QString& path) {
    QProcess py;
    py.start("/usr/bin/python3", {"-c", DUMP_WORKBOOK, path});
    EXPECT_TRUE(py.waitForFinished(60000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    std::map<QString, Sheet> out;
    const QJsonObject sheets = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    for (const QString& name : sheets.keys()) {
        for (const auto& row : sheets[name].toArray()) {
            QStringList cells;
            for (const auto& c : row.toArray()) cells << c.toString();
            out[name].push_back(cells);
        }
    }
    return out;
}

// The row of `sheet` whose first cell is `first`.
QStringList row_starting(const Sheet& sheet, const QString& first) {
    for (const QStringList& row : sheet)
        if (!row.isEmpty() && row[0] == first) return row;
    return {};
}

QString fixture(const char* name) {
    return QDir(KESTRUNE_TEST_DATA).filePath(QStringLiteral("wizard/") + name);
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(out_dir.isValid()); }
    void load(const char* name) {
        dialogs.open_answers = {fixture(name)};
        app._browse();
        ASSERT_TRUE(app.src_df.has_value()) << "fixture not loaded";
        app.btn_next->click();
        ASSERT_EQ(app.current_page, 2);
    }
    void export_to(const QString& path) {
        app.btn_next->click();
        ASSERT_EQ(app.current_page, 4);
        app.out_path_var.set(path);
        dialogs.yes_no_answers = {false};
        app.btn_next->click();
        ASSERT_EQ(app.btn_next->text(), "Done  ✓") << "export did not succeed";
    }

    QTemporaryDir out_dir;
    ScriptedDialogs dialogs;
    ConverterApp app{dialogs};
};

TEST_F(EndToEnd, RenamedFacilitiesHandMappingAndCarriedColumnReachTheWorkbook) {
    load("plant_register.csv");
    app._fac_vars.at(0).second->set("North Works");
    for (auto& [text, var] : app._fac_vars)
        if (text == "S2") var->set("  South Yard ");
    app.btn_next->click();
    ASSERT_EQ(app.current_page, 3);

    testing::mapping_combo(app, "Product Family")->setCurrentText("Cost Centre");
    testing::mapping_combo(app, "OEM")->setCurrentText("Manufacturer");
    for (auto* box : app.content->findChildren<QCheckBox*>("carry_box"))
        if (box->text() == "Cost Centre") box->setChecked(true);

    const QString out = QDir(out_dir.path()).filePath("master.xlsx");
    export_to(out);
    EXPECT_EQ(app.status_var.value(), "Exported 4 rows → master.xlsx");

    auto book = read_back(out);
    ASSERT_EQ(book.size(), 2u);
    const Sheet& inv = book["Inventory"];
    ASSERT_EQ(inv.size(), 5u);
    EXPECT_EQ(inv[0], (QStringList{"Asset", "Sample ID", "Physical Location", "Item Description",
                                   "Make", "Model / Version", "OEM", "Product Family",
                                   "Serial Number", "Exact OEM Part Number", "Qty",
                                   "Cost Centre"}));
    EXPECT_EQ(inv[1], (QStringList{"North Works", "1", "Hall A", "Feed pump", "ABB", "ACS880",
                                   "ABB", "CC10", "SN-100", "P-1", "2", "CC10"}));
    EXPECT_EQ(inv[2][0], "South Yard");
    EXPECT_EQ(inv[3][0], "North Works");
    EXPECT_EQ(inv[4][0], "South Yard");
    EXPECT_EQ(inv[4][1], "4");

    const Sheet& summary = book["Conversion Summary"];
    EXPECT_EQ(row_starting(summary, "North Works").mid(0, 6),
              (QStringList{"North Works", "2", "10 / 10", "None", "1", "Review Required"}));
    EXPECT_EQ(row_starting(summary, "South Yard").mid(0, 6),
              (QStringList{"South Yard", "2", "10 / 10", "None", "0", "Ready"}));
    EXPECT_EQ(row_starting(summary, "TOTAL").mid(0, 6),
              (QStringList{"TOTAL", "4", "", "", "1", ""}));
    EXPECT_EQ(row_starting(summary, "Product Family").mid(0, 3),
              (QStringList{"Product Family", "Cost Centre", "100%"}));
    EXPECT_EQ(row_starting(summary, "OEM").mid(0, 3), (QStringList{"OEM", "Manufacturer", "100%"}));
    EXPECT_EQ(row_starting(summary, "Make").mid(0, 3), (QStringList{"Make", "Manufacturer", "100%"}));
    EXPECT_EQ(row_starting(summary, "Asset").mid(0, 3),
              (QStringList{"Asset", "Facility col: 'Plant'", "Manual / Auto"}));
}

TEST_F(EndToEnd, SingleFacilityNameIsUsedTrimmed) {
    load("register_no_plant.csv");
    ASSERT_FALSE(app.fac_col.has_value());
    app.single_fac.set("  Harbour Plant  ");
    app.btn_next->click();
    ASSERT_EQ(app.current_page, 3);
    EXPECT_TRUE(testing::page_texts(app).contains("Manual: '  Harbour Plant  '"));

    const QString out = QDir(out_dir.path()).filePath("single.xlsx");
    export_to(out);

    auto book = read_back(out);
    const Sheet& inv = book["Inventory"];
    ASSERT_EQ(inv.size(), 4u);
    // Qty is the Stock Quantity column, carried because it starts ticked.
    EXPECT_EQ(inv[0].mid(10), (QStringList{"Qty"}));
    for (std::size_t r = 1; r < inv.size(); ++r) EXPECT_EQ(inv[r][0], "Harbour Plant");
    EXPECT_EQ(row_starting(book["Conversion Summary"], "Harbour Plant").mid(0, 2),
              (QStringList{"Harbour Plant", "3"}));
    EXPECT_EQ(row_starting(book["Conversion Summary"], "Asset").mid(0, 2),
              (QStringList{"Asset", "Manual: 'Harbour Plant'"}));
}

}  // namespace
}  // namespace kestrune
