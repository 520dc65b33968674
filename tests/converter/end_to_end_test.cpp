// The real window from a register file to a saved inventory master, read back
// with an independent reader (openpyxl).
#include "wizard_driver.hpp"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace kestrune {
namespace {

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

class EndToEnd : public testing::Wizard {
  protected:
    // Loads a register fixture through "Browse…" and goes on to step 2.
    void load(const char* name) {
        browse_to(fixture(name));
        ASSERT_TRUE(app.src_df.has_value()) << "fixture not loaded";
        click_next();
        ASSERT_EQ(app.current_page, 2);
    }
    // From step 3: on to step 4, the path typed into "Save As:", then "Export →".
    void export_to(const QString& path) {
        click_next();
        ASSERT_EQ(app.current_page, 4);
        type_into(find<QLineEdit>("outputPathEntry"), path);
        dialogs.yes_no_answers = {false};
        click_next();
        ASSERT_EQ(app.btn_next->text(), "Done  ✓") << "export did not succeed";
    }
    QString out_path(const char* name) const { return QDir(dir.path()).filePath(name); }
};

TEST_F(EndToEnd, RenamedFacilitiesHandMappingAndCarriedColumnReachTheWorkbook) {
    load("plant_register.csv");
    // Rows N1, S2 (from " S2 ") and S2: the later S2 row names both.
    auto entries = app.content->findChildren<QLineEdit*>("facilityNameEntry");
    ASSERT_EQ(entries.size(), 3);
    type_into(entries[0], "North Works");
    type_into(entries[2], "  South Yard ");
    click_next();
    ASSERT_EQ(app.current_page, 3);

    mapping_list("Product Family")->setCurrentText("Cost Centre");
    mapping_list("OEM")->setCurrentText("Manufacturer");
    for (auto* box : app.content->findChildren<QCheckBox*>("carryBox")) {
        if (box->text() == "Cost Centre") click(box);
    }

    const QString out = out_path("master.xlsx");
    export_to(out);
    EXPECT_EQ(app.status_var.value(), "Exported 4 rows → master.xlsx");

    auto book = read_back(out);
    ASSERT_EQ(book.size(), 2u);
    const Sheet& inv = book["Inventory"];
    ASSERT_EQ(inv.size(), 5u);
    EXPECT_EQ(inv[0],
              (QStringList{"Asset", "Sample ID", "Physical Location", "Item Description", "Make",
                           "Model / Version", "OEM", "Product Family", "Serial Number",
                           "Exact OEM Part Number", "Qty", "Cost Centre"}));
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
    EXPECT_EQ(row_starting(summary, "Make").mid(0, 3),
              (QStringList{"Make", "Manufacturer", "100%"}));
    EXPECT_EQ(row_starting(summary, "Asset").mid(0, 3),
              (QStringList{"Asset", "Facility col: 'Plant'", "Manual / Auto"}));
}

TEST_F(EndToEnd, SingleFacilityNameIsUsedTrimmed) {
    load("register_no_plant.csv");
    ASSERT_FALSE(app.fac_col.has_value());
    type_into(find<QLineEdit>("singleFacilityEntry"), "  Harbour Plant  ");
    click_next();
    ASSERT_EQ(app.current_page, 3);
    EXPECT_TRUE(page_texts().contains("Manual: '  Harbour Plant  '"));

    const QString out = out_path("single.xlsx");
    export_to(out);

    auto book = read_back(out);
    const Sheet& inv = book["Inventory"];
    ASSERT_EQ(inv.size(), 4u);
    // Qty is the Stock Quantity column, carried because it starts ticked.
    EXPECT_EQ(inv[0].mid(10), (QStringList{"Qty"}));
    EXPECT_EQ(inv[1], (QStringList{"Harbour Plant", "1", "", "Pump", "Grundfos", "CR5", "ok", "",
                                   "G-1", "T-1", "4"}));
    for (std::size_t r = 1; r < inv.size(); ++r) EXPECT_EQ(inv[r][0], "Harbour Plant");
    const Sheet& summary = book["Conversion Summary"];
    EXPECT_EQ(row_starting(summary, "Harbour Plant").mid(0, 6),
              (QStringList{"Harbour Plant", "3", "8 / 10", "Physical Location, Product Family", "0",
                           "Review Required"}));
    EXPECT_EQ(row_starting(summary, "Asset").mid(0, 2),
              (QStringList{"Asset", "Manual: 'Harbour Plant'"}));
    // Proposals left in place keep the matcher's confidence.
    EXPECT_EQ(row_starting(summary, "Item Description").mid(0, 3),
              (QStringList{"Item Description", "Equipment", "78%"}));
}

}  // namespace
}  // namespace kestrune
