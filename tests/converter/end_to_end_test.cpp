// The real window from a register file to a saved inventory master, read back
// with an independent reader (openpyxl).
#include "wizard_driver.hpp"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <ostream>

namespace kestrune {
namespace {

using Sheet = std::vector<QStringList>;

// The workbook as tests/tools/read_workbook.py reports it, read by openpyxl.
QJsonObject read_workbook(const QString& path) {
    QProcess py;
    py.start("/usr/bin/python3", {QStringLiteral(KESTRUNE_TEST_TOOLS "/read_workbook.py"), path});
    EXPECT_TRUE(py.waitForFinished(testing::GUI_DEADLINE_MS));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// Every sheet as rows of cell texts; numbers as whole numbers, empty cells "".
std::map<QString, Sheet> read_back(const QString& path) {
    std::map<QString, Sheet> out;
    // Keyed by title, so the order of the sheets is lost here; expect_same_workbooks compares that
    // on the raw report.
    for (const auto& value : read_workbook(path)["sheets"].toArray()) {
        const QJsonObject sheet = value.toObject();
        Sheet& rows = out[sheet["title"].toString()];
        for (const auto& row : sheet["rows"].toArray()) {
            // With 17 significant digits a whole number such as 2.0 becomes "2" and no precision
            // is lost. A null cell is not a string, so toString() gives "".
            QStringList cells;
            for (const auto& c : row.toArray())
                cells << (c.isDouble() ? QString::number(c.toDouble(), 'g', 17) : c.toString());
            rows.push_back(cells);
        }
    }
    return out;
}

// The row of `sheet` whose first cell is `first`.
QStringList row_starting(const Sheet& sheet, const QString& first) {
    for (const QStringList& row : sheet)
        if (!row.isEmpty() && row[0] == first) return row;
    // Callers take mid() of the result, which is empty for an empty list, so a missing row shows
    // as a failed comparison and not as an index out of range.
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
        ASSERT_TRUE(app.state().src_df.has_value()) << "fixture not loaded";
        click_next();
        ASSERT_EQ(app.current_page(), 2);
    }
    // From step 3: on to step 4, then the export.
    void export_from_step_three(const QString& path) {
        click_next();
        export_to(path);
    }
    QString out_path(const char* name) const { return QDir(dir.path()).filePath(name); }
};

TEST_F(EndToEnd, RenamedFacilitiesHandMappingAndCarriedColumnReachTheWorkbook) {
    load("plant_register.csv");
    // Rows N1, S2 (from " S2 ") and S2: the later S2 row names both.
    auto entries = content()->findChildren<QLineEdit*>("facilityNameEntry");
    ASSERT_EQ(entries.size(), 3);
    type_into(entries[0], "North Works");
    type_into(entries[2], "  South Yard ");
    click_next();
    ASSERT_EQ(app.current_page(), 3);

    mapping_list("Product Family")->setCurrentText("Cost Centre");
    mapping_list("OEM")->setCurrentText("Manufacturer");
    for (auto* box : content()->findChildren<QCheckBox*>("carryBox")) {
        if (box->text() == "Cost Centre") click(box);
    }

    const QString out = out_path("master.xlsx");
    export_from_step_three(out);
    EXPECT_EQ(status(), "Exported 4 rows → master.xlsx");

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
    ASSERT_FALSE(app.state().choices.fac_col.has_value());
    type_into(find<QLineEdit>("singleFacilityEntry"), "  Harbour Plant  ");
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    EXPECT_TRUE(page_texts().contains("Manual: '  Harbour Plant  '"));

    const QString out = out_path("single.xlsx");
    export_from_step_three(out);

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

// The same choices made with the command line's options, to `out`.
void convert_with_cli(const QString& source, const QString& out, const QStringList& options) {
    QProcess cli;
    cli.start(QStringLiteral(KESTRUNE_CLI), QStringList{"convert", source, "-o", out} + options);
    ASSERT_TRUE(cli.waitForFinished(testing::GUI_DEADLINE_MS));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
}

std::string compact(const QJsonObject& o) {
    // QJsonObject keeps its keys sorted, so equal objects give equal texts, and a failed
    // comparison prints something readable.
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// Sheet by sheet and cell by cell, values and styles, and every sheet
// setting; only the generation time may differ.
void expect_same_workbooks(const QString& wizard_path, const QString& cli_path) {
    const QJsonObject wizard = read_workbook(wizard_path), cli = read_workbook(cli_path);
    EXPECT_EQ(wizard["active"], cli["active"]);
    const QJsonArray a = wizard["sheets"].toArray(), b = cli["sheets"].toArray();
    // Asked before the sheets are compared, because two failed readings would both be empty and so
    // pass as equal.
    ASSERT_EQ(a.size(), 2);
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        QJsonObject wa = a[i].toObject(), cb = b[i].toObject();
        const std::string title = wa["title"].toString().toStdString();
        // The cells are taken out, so what remains of the sheet is its settings, compared in one
        // go. The rows are dropped because the cells hold the same values.
        QJsonObject wizard_cells = wa.take("cells").toObject();
        QJsonObject cli_cells = cb.take("cells").toObject();
        wa.remove("rows");
        cb.remove("rows");
        EXPECT_EQ(compact(wa), compact(cb)) << title;
        // Coordinates from both sides are joined. A cell found in one workbook alone is compared
        // with an empty object and fails, which a walk over one side would miss.
        QStringList coordinates = wizard_cells.keys() + cli_cells.keys();
        coordinates.removeDuplicates();
        // Guards against a comparison that passes because there was next to nothing to compare.
        EXPECT_GT(coordinates.size(), 20) << title;
        for (const QString& at : coordinates) {
            QJsonObject x = wizard_cells[at].toObject(), y = cli_cells[at].toObject();
            // Just the value with the time is taken out of A2, so its style is still compared
            // further down.
            if (title == "Conversion Summary" && at == "A2") {
                EXPECT_TRUE(x.take("value").toString().startsWith("Generated: "));
                EXPECT_TRUE(y.take("value").toString().startsWith("Generated: "));
            }
            EXPECT_EQ(compact(x), compact(y)) << title << " " << at.toStdString();
        }
    }
}

TEST_F(EndToEnd, WizardAndCommandLineWriteTheSameWorkbookForAFacilityColumn) {
    load("plant_register.csv");
    auto entries = content()->findChildren<QLineEdit*>("facilityNameEntry");
    ASSERT_EQ(entries.size(), 3);
    type_into(entries[0], "North Works");
    type_into(entries[2], "South Yard");  // the later of the two S2 rows names them
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    mapping_list("Product Family")->setCurrentText("Cost Centre");
    mapping_list("OEM")->setCurrentText("Manufacturer");
    // On to step 4 and back: step 3 is rebuilt and now offers Notes, freed from OEM.
    click_next();
    ASSERT_EQ(app.current_page(), 4);
    click_back();
    ASSERT_EQ(app.current_page(), 3);
    for (auto* box : content()->findChildren<QCheckBox*>("carryBox")) {
        if (box->text() == "Notes") click(box);
    }
    const QString wizard_out = out_path("wizard.xlsx");
    export_from_step_three(wizard_out);

    const QString cli_out = out_path("cli.xlsx");
    convert_with_cli(
        fixture("plant_register.csv"), cli_out,
        {"--rename", "N1=North Works", "--rename", "S2=South Yard", "--map",
         "Product Family=Cost Centre", "--map", "OEM=Manufacturer", "--carry", "Notes"});
    expect_same_workbooks(wizard_out, cli_out);
    const Sheet inventory = read_back(cli_out)["Inventory"];
    ASSERT_EQ(inventory.size(), 5u);
    EXPECT_EQ(inventory[0].mid(10), (QStringList{"Qty", "Notes"}));
    EXPECT_EQ(inventory[2][0], "South Yard");
}

TEST_F(EndToEnd, WizardAndCommandLineWriteTheSameWorkbookForOneFacilityName) {
    load("register_no_plant.csv");
    type_into(find<QLineEdit>("singleFacilityEntry"), "  Harbour Plant  ");
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    mapping_list("Physical Location")->setCurrentText("Comment");
    mapping_list("OEM")->setCurrentText("(Not mapped)");
    // Qty's box, ticked as the page was shown, stays ticked when Qty is then
    // chosen for a field: the command line asks for it with --carry.
    mapping_list("Exact OEM Part Number")->setCurrentText("Qty");
    const QString wizard_out = out_path("wizard.xlsx");
    export_from_step_three(wizard_out);

    const QString cli_out = out_path("cli.xlsx");
    convert_with_cli(fixture("register_no_plant.csv"), cli_out,
                     {"--facility", "  Harbour Plant  ", "--map", "Physical Location=Comment",
                      "--unmap", "OEM", "--map", "Exact OEM Part Number=Qty", "--carry", "Qty"});
    expect_same_workbooks(wizard_out, cli_out);
    const Sheet inventory = read_back(cli_out)["Inventory"];
    ASSERT_EQ(inventory.size(), 4u);
    EXPECT_EQ(inventory[0].mid(10), (QStringList{"Qty"}));
    EXPECT_EQ(inventory[1][0], "Harbour Plant");
    EXPECT_EQ(inventory[1][2], "ok");
    EXPECT_EQ(inventory[1][9], "4");
}

// Registers whose facility column is detected, only weakly guessed, set
// aside, or chosen though the matcher gave it to a field: step 2's
// "Facility column:" list driven as a user would, and the command line's
// options for the same choice, write the same workbook.
struct FacilityColumnCase {
    const char* name;
    const char* csv;
    const char* list_item;    // chosen on step 2; empty: the proposal left
    const char* single_name;  // typed when the list says none
    QStringList cli_options;
    QStringList assets;         // the Inventory sheet's Asset column
    QString physical_location;  // of the first row
};

void PrintTo(const FacilityColumnCase& c, std::ostream* os) { *os << c.name; }

// The plant column "Werk" resembles no synonym: "Description" is proposed at
// 53%. The third row has no plant.
constexpr const char* WERK_REGISTER =
    "Werk,Standort,Description,Manufacturer,Model,Serial No,Qty\n"
    "P1,Halle 1,Pump,Acme,X1,S1,2\n"
    "P2,Halle 2,Valve,Beta,V2,S2,1\n"
    ",Halle 2,Motor,Acme,X1,S3,4\n"
    "P3,Halle 3,Fan,Acme,X1,S1,1\n"
    "P1,Halle 1,Seal,Beta,V9,S1,3\n";

constexpr const char* PLANT_REGISTER =
    "Plant,Location,Description,Manufacturer,Model,Serial No,Qty\n"
    "N1,Hall A,Pump,ABB,X1,S1,2\n"
    "N2,Hall B,Valve,ABB,V2,S2,1\n"
    "N1,Hall B,Motor,Siemens,M3,S1,4\n";

class FacilityColumnChoice : public EndToEnd,
                             public ::testing::WithParamInterface<FacilityColumnCase> {};

TEST_P(FacilityColumnChoice, WizardAndCommandLineWriteTheSameWorkbook) {
    const FacilityColumnCase& c = GetParam();
    const QString source = write_file("register.csv", c.csv);
    browse_to(source);
    ASSERT_TRUE(app.state().src_df.has_value());
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    if (*c.list_item) {
        auto* list = find<QComboBox>("facilityColumnList");
        const int at = list->findText(QString::fromUtf8(c.list_item));
        ASSERT_GE(at, 0) << c.list_item;
        list->setCurrentIndex(at);
    }
    if (*c.single_name) type_into(find<QLineEdit>("singleFacilityEntry"), c.single_name);
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    const QString wizard_out = out_path("wizard.xlsx");
    export_from_step_three(wizard_out);

    const QString cli_out = out_path("cli.xlsx");
    convert_with_cli(source, cli_out, c.cli_options);
    expect_same_workbooks(wizard_out, cli_out);

    const Sheet inventory = read_back(wizard_out)["Inventory"];
    ASSERT_EQ(inventory.size(), static_cast<std::size_t>(c.assets.size()) + 1);
    QStringList assets;
    for (std::size_t r = 1; r < inventory.size(); ++r) assets << inventory[r][0];
    EXPECT_EQ(assets, c.assets);
    EXPECT_EQ(inventory[1][2], c.physical_location);
}

INSTANTIATE_TEST_SUITE_P(
    Registers, FacilityColumnChoice,
    ::testing::Values(
        FacilityColumnCase{
            "DetectedColumn", PLANT_REGISTER, "", "", {}, {"N1", "N2", "N1"}, "Hall A"},
        FacilityColumnCase{"WeakGuessLeft",
                           WERK_REGISTER,
                           "",
                           "",
                           {},
                           {"Pump", "Valve", "Motor", "Fan", "Seal"},
                           "Halle 1"},
        // The row without a plant keeps an empty asset name.
        FacilityColumnCase{"WeakGuessCorrected",
                           WERK_REGISTER,
                           "Werk",
                           "",
                           {"--facility-column", "Werk"},
                           {"P1", "P2", "", "P3", "P1"},
                           "Halle 1"},
        FacilityColumnCase{"NoFacilityColumn",
                           PLANT_REGISTER,
                           "(none — one name for every row)",
                           "Harbour Plant",
                           {"--no-facility-column", "--facility", "Harbour Plant"},
                           {"Harbour Plant", "Harbour Plant", "Harbour Plant"},
                           "Hall A"},
        // Location stays Physical Location's column: both read it.
        FacilityColumnCase{"AColumnAlsoProposedForAField",
                           PLANT_REGISTER,
                           "Location",
                           "",
                           {"--facility-column", "Location"},
                           {"Hall A", "Hall B", "Hall B"},
                           "Hall A"}),
    [](const auto& info) { return std::string(info.param.name); });

// The summary sheet keeps the empty asset name of the rows without a plant;
// step 4 shows their group as "(no facility)", figures as for any other.
TEST_F(EndToEnd, RowsWithoutAFacilityValueKeepAnEmptyNameOnTheSheet) {
    browse_to(write_file("register.csv", WERK_REGISTER));
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    auto* list = find<QComboBox>("facilityColumnList");
    list->setCurrentIndex(list->findText("Werk"));
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    click_next();
    ASSERT_EQ(app.current_page(), 4);
    QStringList shown;
    for (auto* row : content()->findChildren<QFrame*>("summaryRow")) {
        QStringList cells;
        for (auto* l : row->findChildren<QLabel*>()) cells << l->text();
        shown << cells.join("|");
    }
    const QString unmapped = "8 / 10|Product Family, Exact OEM Part Number|";
    EXPECT_EQ(shown, (QStringList{"P1|2|" + unmapped + "1|Review", "P2|1|" + unmapped + "0|Review",
                                  "(no facility)|1|" + unmapped + "0|Review",
                                  "P3|1|" + unmapped + "0|Review"}));

    const QString out = out_path("master.xlsx");
    type_into(find<QLineEdit>("outputPathEntry"), out);
    dialogs.yes_no_answers = {false};
    click_next();
    ASSERT_EQ(next_button()->text(), "Done  ✓");
    const Sheet summary = read_back(out)["Conversion Summary"];
    // The facility lines in their order: P1, P2, the rows without a plant, P3.
    auto p2 = std::find_if(summary.begin(), summary.end(),
                           [](const QStringList& row) { return !row.isEmpty() && row[0] == "P2"; });
    ASSERT_NE(p2, summary.end());
    ASSERT_NE(p2 + 1, summary.end());
    EXPECT_EQ((p2 + 1)->mid(0, 6),
              (QStringList{"", "1", "8 / 10", "Product Family, Exact OEM Part Number", "0",
                           "Review Required"}));
    EXPECT_EQ(row_starting(summary, "P3").mid(0, 2), (QStringList{"P3", "1"}));
    EXPECT_TRUE(row_starting(summary, "(no facility)").isEmpty());
}

// Each problem row of a problem-rows CSV as "kind row", in the file's order.
QStringList problem_rows_of(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    QStringList out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(','));
        if (fields.size() > 1) out << fields[0] + " " + fields[1];
    }
    return out;
}

QByteArray bytes_of(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A register whose column names stand on row 4 under three title lines, one
// of them empty or not: the wizard, driven as a user would, and the command
// line with --header-row 4 write the same workbook, and their problem-rows
// files name the rows as the file shows them, every line counted.
class TitledRegister : public EndToEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(TitledRegister, WizardAndCommandLineAgreeOnTheWorkbookAndTheProblemRows) {
    const QString source = fixture(GetParam());
    browse_to(source);
    QDialog* header = shown_dialog("headerWarningDialog");
    ASSERT_NE(header, nullptr);
    auto* use = header->findChild<QPushButton*>("headerWarningUseSuggested");
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->text(), "Use Row 4 as the Header");
    click(use);
    ASSERT_TRUE(testing::wait_until([&] { return app.state().src_df.has_value(); }));
    EXPECT_EQ(app.state().choices.read.header_row, 4u);
    for (int step = 2; step <= 4; ++step) {
        click_next();
        ASSERT_EQ(app.current_page(), step) << "every critical field is mapped";
    }

    click(find<QPushButton>("reviewProblemsButton"));
    QDialog* review = shown_dialog("problemDialog");
    ASSERT_NE(review, nullptr);
    const QString wizard_problems = out_path("wizard_problems.csv");
    dialogs.save_answers.push_back(wizard_problems);
    click(review->findChild<QPushButton*>("saveCsvButton"));
    click(review->findChild<QPushButton*>("rowTableClose"));
    const QString wizard_out = out_path("wizard.xlsx");
    type_into(find<QLineEdit>("outputPathEntry"), wizard_out);
    dialogs.yes_no_answers = {false};
    click_next();
    ASSERT_EQ(next_button()->text(), "Done  ✓") << "export did not succeed";

    const QString cli_out = out_path("cli.xlsx");
    const QString cli_problems = out_path("cli_problems.csv");
    convert_with_cli(source, cli_out, {"--header-row", "4", "--problems", cli_problems});
    expect_same_workbooks(wizard_out, cli_out);
    EXPECT_EQ(bytes_of(wizard_problems), bytes_of(cli_problems));
    EXPECT_EQ(problem_rows_of(wizard_problems),
              (QStringList{"duplicate_serial 5", "duplicate_serial 6", "duplicate_serial 8",
                           "duplicate_serial 10", "blank_critical 7"}));
}

INSTANTIATE_TEST_SUITE_P(Registers, TitledRegister,
                         ::testing::Values("titled_register.csv", "titled_register_blank_line.csv"),
                         [](const auto& info) {
                             return std::string(info.param) == "titled_register.csv"
                                        ? "ThreeTitleLines"
                                        : "ABlankLineAmongTheTitleLines";
                         });

}  // namespace
}  // namespace kestrune
