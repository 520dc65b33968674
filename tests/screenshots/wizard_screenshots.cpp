// The documentation's screenshots (scripts/screenshots): the real wizard,
// driven as a user would through November's conversion of the example
// register in docs/examples/ and December's with November's profile, each
// step grabbed to a PNG. Not a test: built only as `wizard_screenshots`,
// run by the script, never by `make test`. It fails when a step cannot be
// reached, so a changed wizard is noticed when the pictures are renewed.
//
//   wizard_screenshots OUT_FOLDER     (QT_QPA_PLATFORM=offscreen)
#include "converter/wizard_driver.hpp"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSize>
#include <QSpinBox>

namespace kestrune {
namespace {

// Where the PNGs go: KESTRUNE_SCREENSHOTS, set by the script.
QString out_folder() {
    const QString folder = qEnvironmentVariable("KESTRUNE_SCREENSHOTS");
    return folder.isEmpty() ? QStringLiteral(KESTRUNE_DOCS "/images") : folder;
}

QByteArray example(const char* name) {
    QFile file(QStringLiteral(KESTRUNE_DOCS "/examples/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// November's register with two title lines above its header, as some
// systems write it: the header is row 3.
QByteArray with_title_rows(const QByteArray& csv) {
    return "Equipment register export,,,,,,,,,\nPlant maintenance system,run 2026-11-30,,,,,,,,\n" +
           csv;
}

class Screenshots : public testing::Wizard {
  protected:
    void SetUp() override {
        // The registers sit in a folder whose name reads well on the
        // pictures (each test process's own folders have random names).
        QDir(registers).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(registers));
        testing::Wizard::SetUp();
        resize_to(&app, WINDOW);
    }
    void TearDown() override {
        testing::Wizard::TearDown();
        QDir(registers).removeRecursively();
    }

    QString in_registers(const char* name) const { return QDir(registers).filePath(name); }
    QString put(const char* name, const QByteArray& content) {
        QFile file(in_registers(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // The widget as drawn, saved as OUT_FOLDER/NAME.png. The pictures are
    // flat colours and text: a palette of 256 keeps them small.
    void shoot(QWidget* widget, const char* name) {
        ASSERT_NE(widget, nullptr) << name;
        testing::settle();
        const QImage image = widget->grab().toImage().convertToFormat(
            QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        const QString path = QDir(out_folder()).filePath(QString::fromLatin1(name) + ".png");
        ASSERT_TRUE(image.save(path, "PNG", 0)) << path.toStdString();
        std::printf("wrote %s\n", qPrintable(path));
    }
    void shoot_window(const char* name) { shoot(&app, name); }
    static void resize_to(QWidget* widget, QSize size) {
        widget->resize(size);
        ASSERT_TRUE(testing::wait_until([&] { return widget->size() == size; }));
    }

    // On step 2 of November's register: each plant code named.
    void name_the_plants() {
        auto entries = content()->findChildren<QLineEdit*>(QStringLiteral("facilityNameEntry"));
        ASSERT_EQ(entries.size(), 3);
        type_into(entries[0], "Northfield Works");
        type_into(entries[1], "Harbour Station");
        type_into(entries[2], "Eastgate Substation");
    }
    // From step 3 to step 4, answering yes to any question on the way.
    void on_to_step_four() {
        dialogs.yes_no_answers = {true};
        click_next();
        ASSERT_EQ(app.current_page(), 4);
        dialogs.yes_no_answers.clear();
    }
    // The dialog `button` opens, as `picture` at `size`, then closed.
    void shoot_dialog(const char* button, const char* dialog, QSize size, const char* picture) {
        click(find<QPushButton>(button));
        QDialog* d = shown_dialog(dialog);
        ASSERT_NE(d, nullptr);
        resize_to(d, size);
        shoot(d, picture);
        close_dialog(d);
    }
    void close_dialog(QDialog* d) {
        const QString name = d->objectName();
        d->close();
        ASSERT_TRUE(testing::wait_until([&] { return app.findChild<QDialog*>(name) == nullptr; }));
    }

    void set_list(const QString& field, const QString& text) {
        QComboBox* list = mapping_list(field);
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->findText(text), 0) << text.toStdString();
        list->setCurrentText(text);
    }
    void tick(const QString& starting) {
        for (auto* box : content()->findChildren<QCheckBox*>(QStringLiteral("carryBox")))
            if (box->text().startsWith(starting)) box->setChecked(true);
    }

    static constexpr QSize WINDOW{900, 700};
    const QString registers = QStringLiteral("/tmp/Registers");
};

TEST_F(Screenshots, AFirstConversionAndNextMonths) {
    // Step 1: November's register loaded, its preview shown.
    browse_to(put("register_november.csv", example("register_november.csv")));
    ASSERT_TRUE(app.state().src_df.has_value());
    shoot_window("01-load");

    // Step 2: each plant code named.
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    name_the_plants();
    shoot_window("02-facilities");

    // Step 3 as proposed; then Product Family's weak guess (Cost Center)
    // undone, and on coming back (Cost Center is offered once it is no
    // field's column) Cost Center carried.
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    shoot_window("03-columns");
    set_list("Product Family", "(Not mapped)");
    dialogs.yes_no_answers = {true};  // go on, should any question come
    click_next();
    ASSERT_EQ(app.current_page(), 4);
    click_back();
    ASSERT_EQ(app.current_page(), 3);
    tick("Cost Center");

    // Step 4: the summary, then the problem rows.
    on_to_step_four();
    type_into(find<QLineEdit>("outputPathEntry"), in_registers("inventory_master_november.xlsx"));
    shoot_window("04-summary");
    shoot_dialog("reviewProblemsButton", "problemDialog", {900, 420}, "05-problems");  // least height
    export_to(in_registers("inventory_master_november.xlsx"));

    // December: the same register a month later, November's profile offered.
    while (app.current_page() > 1) click_back();
    browse_to(put("register_december.csv", example("register_december.csv")));
    ASSERT_TRUE(app.state().src_df.has_value());
    ASSERT_NE(content()->findChild<QFrame*>(QStringLiteral("profileBanner")), nullptr);
    shoot_window("06-profile-offer");
    click(find<QPushButton>("profileApplyButton"));
    ASSERT_EQ(app.current_page(), 2);
    shoot_window("07-profile-facilities");
    auto december = content()->findChildren<QLineEdit*>(QStringLiteral("facilityNameEntry"));
    ASSERT_EQ(december.size(), 4);
    type_into(december[3], "Westmoor Plant");
    click_next();
    ASSERT_EQ(app.current_page(), 3);
    shoot_window("08-profile-columns");

    // December's rows against November's master, before December's export.
    on_to_step_four();
    dialogs.open_answers.push_back(in_registers("inventory_master_november.xlsx"));
    shoot_dialog("compareMasterButton", "compareDialog", {1180, 420}, "09-compare");
}

TEST_F(Screenshots, TheSavedProfilesAndWhatChangedSinceTheLastMaster) {
    // November converted and exported, and its choices also saved under a name.
    browse_to(put("register_november.csv", example("register_november.csv")));
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    name_the_plants();
    click_next();
    on_to_step_four();
    dialogs.save_answers = {QDir(app.profiles().folder()).filePath("Monthly register.json")};
    click(find<QPushButton>("saveProfileButton"));
    export_to(in_registers("inventory_master_november.xlsx"));

    // December: "Use profile…" lists both, the export's own first.
    while (app.current_page() > 1) click_back();
    browse_to(put("register_december.csv", example("register_december.csv")));
    click(find<QPushButton>("useProfileButton"));
    QDialog* list = shown_dialog("profileListDialog");
    ASSERT_NE(list, nullptr);
    resize_to(list, {760, 300});
    shoot(list, "15-profile-list");
    click(list->findChild<QPushButton*>(QStringLiteral("profileUseButton")));
    ASSERT_EQ(app.current_page(), 2);
    auto december = content()->findChildren<QLineEdit*>(QStringLiteral("facilityNameEntry"));
    for (auto* entry : december)
        if (entry->text().isEmpty()) type_into(entry, "Westmoor Plant");
    click_next();
    on_to_step_four();
    ASSERT_TRUE(testing::wait_until([this] {
        auto* row = content()->findChild<QFrame*>(QStringLiteral("historyRow"));
        return row && row->isVisible();
    }));
    shoot_window("16-history-line");
}

// Step 2's "Facility column:" list at the window's default size: the
// proposal taken as sure, a weak guess flagged for checking, and the guess
// corrected (a German register whose plant column, Werk, no synonym resembles).
TEST_F(Screenshots, TheFacilityColumnChosen) {
    resize_to(&app, {860, 680});
    browse_to(put("register_november.csv", example("register_november.csv")));
    ASSERT_TRUE(app.state().src_df.has_value());
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    auto* list = find<QComboBox>("facilityColumnList");
    ASSERT_EQ(list->currentText(), "Plant · 100% match");
    shoot_window("12-facility-column");

    click_back();
    browse_to(put("anlagen_werk.csv",
                  "Werk,Standort,Description,Manufacturer,Model,Serial No,Qty\n"
                  "P1,Halle 1,Feed pump,Grundfos,CR 64-2,GF-118204,1\n"
                  "P1,Halle 1,Air compressor,Atlas Copco,GA37 VSD,AII-584233,1\n"
                  "P2,Halle 4,PLC controller,Siemens,S7-1500,SC-X4U61190,2\n"
                  ",Lager,Spare motor,ABB,M3BP 160,AB-77120,1\n"
                  "P3,Halle 7,Cooling fan,EBM,W2E200,EB-20931,3\n"));
    ASSERT_TRUE(app.state().src_df.has_value());
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    list = find<QComboBox>("facilityColumnList");
    ASSERT_EQ(list->currentText(), "Description · 53% match — check");
    shoot_window("13-facility-weak-guess");
    list->setCurrentIndex(list->findText("Werk"));
    ASSERT_EQ(content()->findChildren<QLabel*>(QStringLiteral("facilityValue")).size(), 3);
    shoot_window("14-facility-werk-chosen");
}

TEST_F(Screenshots, ATitleAboveTheHeader) {
    // Row 1 is a title: refused, with the suggested header row offered.
    browse_to(put("register_with_title.csv", with_title_rows(example("register_november.csv"))));
    QDialog* warning = shown_dialog("headerWarningDialog");
    ASSERT_NE(warning, nullptr);
    shoot(warning, "10-header-problem");
    click(warning->findChild<QPushButton*>(QStringLiteral("headerWarningUseSuggested")));
    ASSERT_TRUE(app.state().src_df.has_value());
    ASSERT_EQ(find<QSpinBox>("headerRowChoice")->value(), 3);
    shoot_window("11-header-row");
}

// Each step at the window's default size and at its least size, on a
// 1366 x 768 laptop (scripts/screenshots runs this once more with 150 %
// text): a register of 55 plants, offered its profile on step 1.
TEST_F(Screenshots, EveryStepAtTheDefaultAndTheLeastSize) {
    QByteArray csv = "Plant,Description,Manufacturer,Model,Serial Number,Location,Qty\n";
    for (int i = 1; i <= 55; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += "Plant " + n + ",Pump " + n + ",Acme,P-" + n + "," +
               (i == 2 ? QByteArray("SN-1") : "SN-" + n) + ",Bay " + n + ",1\n";
    }
    testing::save_profile_for(app.profiles().folder(), csv);
    const QString file = put("plants.csv", csv);
    for (const auto& [size_name, size] :
         {std::pair{"default", QSize(860, 680)}, std::pair{"least", app.minimumSize()}}) {
        while (app.current_page() > 1) click_back();
        resize_to(&app, size.boundedTo(app.screen()->availableGeometry().size()));
        browse_to(file);
        ASSERT_TRUE(app.state().src_df.has_value());
        const QString prefix = QStringLiteral("size-%1-").arg(QString::fromLatin1(size_name));
        shoot_window(qPrintable(prefix + "1-load"));
        click_next();
        ASSERT_EQ(app.current_page(), 2);
        shoot_window(qPrintable(prefix + "2-facilities"));
        click_next();
        ASSERT_EQ(app.current_page(), 3);
        shoot_window(qPrintable(prefix + "3-columns"));
        on_to_step_four();
        shoot_window(qPrintable(prefix + "4-summary"));
    }
}

}  // namespace
}  // namespace kestrune
