// Profiles in the real window: an export remembers the conversion, next
// month's register is offered it on the Load page, Apply fills steps 2 and 3
// with every remembered choice, change and new value marked; a profile or a
// previous master picked by hand; a bad one asks whether to go on without it.
#include <QDir>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include "conversion/choices.hpp"
#include "conversion/profile.hpp"
#include "matching/matcher.hpp"
#include "monthly_registers.hpp"
#include "wizard_driver.hpp"
#include "workbook/inventory_writer.hpp"
#include "workbook_reader.hpp"

namespace kestrune {
namespace {

using nlohmann::json;
using testing::DECEMBER_REGISTER;
using testing::NOVEMBER_REGISTER;

// Takes a register through one month and checks what the next month's register gets from it.
// convert_november ends in an export, which stores a profile; the tests then load December and
// apply that profile, ignore it, or pick a master or an unusable file by hand instead. The helpers
// turn the page on show into plain lists that are compared whole, so order and completeness count
// as well. They read only the current page, so each has to be called while its own step is shown.
class Profiles : public testing::Wizard {
  protected:
    // November by hand: names for both plants, OEM from "Description", no Product
    // Family, then (step 3 shown again, so "Cost Center" is offered) only
    // "Cost Center" carried.
    void convert_november() {
        drive_to_summary(NOVEMBER_REGISTER, {"North Plant", "South Plant"},
                         {{"OEM", "Description"}, {"Product Family", "(Not mapped)"}});
        click_back();
        // A failed assert leaves only this helper, not the test that called it.
        ASSERT_EQ(app.current_page(), 3);
        set_lists_and_go_on({}, {"Cost Center"});
        export_to(dir.filePath("november.xlsx"));
    }

    // Each marker on the page: the text of the row or box it marks and its text.
    std::vector<std::pair<QString, QString>> markers(const char* row_name) {
        // Works for both kinds of row, in page order. A row without a marker still gets an entry,
        // with empty text, so a missing marker shows up in the comparison.
        std::vector<std::pair<QString, QString>> out;
        for (auto* row : content()->findChildren<QFrame*>(QString::fromLatin1(row_name))) {
            auto* mark = row->findChild<QLabel*>(QStringLiteral("profileMarker"));
            // Mapping rows carry a "field" property, as in {"OEM", "✓ saved"}. A facility row has
            // none, which makes property() invalid, and its key comes from the label with the
            // source value, as in {"P001", "✓ saved"}.
            const QString key =
                row->property("field").isValid()
                    ? row->property("field").toString()
                    : row->findChild<QLabel*>(QStringLiteral("facilityValue"))->text();
            out.emplace_back(key, mark ? mark->text() : QString());
        }
        return out;
    }

    QStringList facility_names() {
        QStringList out;
        for (auto* e : content()->findChildren<QLineEdit*>(QStringLiteral("facilityNameEntry")))
            out << e->text();
        return out;
    }

    // Here the marker is part of the box's own text, so a remembered column reads "Cost Center  ✓
    // saved" and not "Cost Center".
    std::vector<std::pair<QString, bool>> carry_boxes() {
        std::vector<std::pair<QString, bool>> out;
        for (auto* box : content()->findChildren<QCheckBox*>(QStringLiteral("carryBox")))
            out.emplace_back(box->text(), box->isChecked());
        return out;
    }

    // Needs a page that has the label, as the result is used unchecked; the test of Ignore looks
    // for it with findChild because there it must be absent.
    QString changes_text() { return find<QLabel>("profileChanges")->text(); }
};

// Parsed before main runs, so a syntax error in the text would stop the whole test program and not
// just one test.
const json DECEMBER_INVENTORY = json::parse(testing::DECEMBER_INVENTORY_JSON);

// The rows of the first sheet only; at() throws when a part is missing, which fails the test.
json inventory_rows(const QString& path) {
    const json book = testing_workbook::read_workbook(QFile::encodeName(path).toStdString());
    return book.at("sheets").at(0).at("rows");
}

TEST_F(Profiles, NextMonthInOneClickWithEveryChangeShown) {
    convert_november();
    // A copy, taken now because loading December replaces src_headers. The profile's file name is
    // made from these columns, which is how the test finds the file.
    const std::vector<std::string> november_columns = app.state().src_headers;
    const QString saved =
        QDir(app.profiles().folder())
            .filePath(QString::fromStdString(profile_file_name(november_columns)));
    ASSERT_TRUE(QFileInfo::exists(saved)) << "no profile saved by the export";
    // "Save profile…" writes the same choices where the user says.
    dialogs.save_answers.push_back(dir.filePath("by_hand.json"));
    click(find<QPushButton>("saveProfileButton"));
    const Profile by_hand =
        load_profile(QFile::encodeName(dir.filePath("by_hand.json")).toStdString());
    EXPECT_EQ(by_hand.facility_names,
              (FacilityMap{{"P001", "North Plant"}, {"P002", "South Plant"}}));
    EXPECT_EQ(by_hand.carried, std::vector<std::string>{"Cost Center"});
    // Saved a moment later, so only the time may differ.
    const Profile automatic = load_profile(QFile::encodeName(saved).toStdString());
    EXPECT_EQ(by_hand.mapping, automatic.mapping);
    EXPECT_EQ(by_hand.source_columns, automatic.source_columns);

    back_to_load_page();
    browse_to(write_file("december.csv", DECEMBER_REGISTER));
    ASSERT_TRUE(app.state().src_df.has_value());
    const QString banner = find<QLabel>("profileBannerText")->text();
    // Only the start is compared, as the rest depends on when the test ran.
    EXPECT_TRUE(
        banner.startsWith("This register matches the conversion of 'register.csv' saved on "))
        << banner.toStdString();

    click(find<QPushButton>("profileApplyButton"));
    ASSERT_EQ(app.current_page(), 2);
    // P001 gets its saved name. P002 is not in December, so "South Plant" has no field to go into,
    // and the new P003 starts with its own text.
    EXPECT_EQ(facility_names(), (QStringList{"North Plant", "P003"}));
    EXPECT_EQ(markers("facilityRow"),
              (std::vector<std::pair<QString, QString>>{{"P001", "✓ saved"}, {"P003", "● new"}}));
    EXPECT_TRUE(
        changes_text().endsWith("Changed since:\n"
                                "•  Facility value 'P003' is new: it keeps its own text.\n"
                                "•  Facility value 'P002' ('South Plant') is not in this file."))
        << changes_text().toStdString();

    click_next();
    ASSERT_EQ(app.current_page(), 3);
    // November's "Serial No" is gone, so this field falls back to the column proposed for December
    // and is marked as changed below, while the hand-picked OEM column is still there and is kept.
    EXPECT_EQ(mapping_list("Serial Number")->currentText(), "Serial Number Text");
    EXPECT_EQ(mapping_list("OEM")->currentText(), "Description");
    // Leaving a field unmapped is a choice too: it is remembered and marked as saved.
    EXPECT_EQ(mapping_list("Product Family")->currentText(), "(Not mapped)");
    EXPECT_EQ(markers("mappingRow"),
              (std::vector<std::pair<QString, QString>>{{"Physical Location", "✓ saved"},
                                                        {"Item Description", "✓ saved"},
                                                        {"Make", "✓ saved"},
                                                        {"Model / Version", "✓ saved"},
                                                        {"OEM", "✓ saved"},
                                                        {"Product Family", "✓ saved"},
                                                        {"Serial Number", "⚠ changed"},
                                                        {"Exact OEM Part Number", "✓ saved"},
                                                        {"Stock Quantity", "✓ saved"}}));
    // Only the column carried in November is ticked. Notes was there in November but not carried,
    // and Owner is new, so both start unticked.
    EXPECT_EQ(carry_boxes(),
              (std::vector<std::pair<QString, bool>>{{"Qty  ← Stock Quantity", false},
                                                     {"Cost Center  ✓ saved", true},
                                                     {"Notes", false},
                                                     {"Owner", false}}));
    EXPECT_TRUE(changes_text().endsWith(
        "Changed since:\n"
        "•  Column 'Serial No' is gone.\n"
        "•  Column 'Serial Number Text' is new.\n"
        "•  Column 'Owner' is new.\n"
        "•  Serial Number was taken from 'Serial No', which is gone: now 'Serial Number Text' "
        "(proposed)."))
        << changes_text().toStdString();

    click_next();
    export_to(dir.filePath("december.xlsx"));
    // Compares all rows of the sheet, so a remembered choice that was shown on the pages but not
    // used in the export would fail here.
    EXPECT_EQ(inventory_rows(dir.filePath("december.xlsx")), DECEMBER_INVENTORY);
    // December's own profile, under its own set of columns.
    EXPECT_TRUE(QDir(app.profiles().folder())
                    .exists(QString::fromStdString(profile_file_name(app.state().src_headers))));
}

TEST_F(Profiles, IgnoreLeavesTheProposalsAndNoMarkers) {
    convert_november();
    back_to_load_page();
    browse_to(write_file("december.csv", DECEMBER_REGISTER));
    click(find<QPushButton>("profileIgnoreButton"));
    EXPECT_EQ(content()->findChild<QFrame*>(QStringLiteral("profileBanner")), nullptr);
    // Unlike Apply, which went to step 2 by itself, Ignore stays on the Load page, so the test has
    // to go on.
    click_next();
    ASSERT_EQ(app.current_page(), 2);
    // Without the profile each plant starts with its own value, so P001 is not "North Plant" here.
    EXPECT_EQ(facility_names(), (QStringList{"P001", "P003"}));
    EXPECT_EQ(content()->findChild<QLabel*>(QStringLiteral("profileMarker")), nullptr);
    EXPECT_EQ(content()->findChild<QLabel*>(QStringLiteral("profileChanges")), nullptr);
}

TEST_F(Profiles, APreviousMasterPickedByHandFillsTheMappingAndSaysNamesAreUnknown) {
    // November's master, written by the same writer the wizard uses.
    const SourceTable november = [&] {
        browse_to(write_file("november.csv", NOVEMBER_REGISTER));
        // The lambda returns the table by value, so november stays intact when the window loads
        // December later.
        return *app.state().src_df;
    }();
    ConversionChoices c;
    c.col_map = match_columns(november.columns());
    // The proposals are the base; the next lines make the same changes as convert_november does by
    // hand, with OEM from "Description" and an empty entry that reads back as "(Not mapped)".
    c.col_map["OEM"] = hand_choice(c.col_map["OEM"], "Description");
    c.col_map["Product Family"] = {};
    c.fac_col = "Plant";
    c.fac_map = {{"P001", "North Plant"}, {"P002", "South Plant"}};
    c.keep_optional = {"Cost Center"};
    const QString master = dir.filePath("inventory_master.xlsx");
    write_inventory_master(QFile::encodeName(master).toStdString(), build_output_rows(november, c),
                           c.col_map, c.fac_col, "", c.keep_optional);

    browse_to(write_file("december.csv", DECEMBER_REGISTER));
    // Nothing was exported in this test, and the button goes straight to the file dialog, which
    // takes this answer.
    dialogs.open_answers.push_back(master);
    click(find<QPushButton>("useProfileButton"));
    // The dialog opened beside the register, where the master was.
    EXPECT_EQ(dialogs.open_requests.back().initial_path, QFileInfo(master).absolutePath());
    // A usable file picked by hand is applied at once: there is no banner to confirm, and the
    // wizard is already on step 2.
    ASSERT_EQ(app.current_page(), 2);
    // P001 keeps its own text although the master was written with "North Plant", because the
    // names cannot be recovered from it; the mapping can, as step 3 shows.
    EXPECT_EQ(facility_names(), (QStringList{"P001", "P003"}));
    EXPECT_TRUE(
        changes_text().startsWith("Filled in from the inventory master "
                                  "'inventory_master.xlsx'. Changed since:\n"
                                  "•  The profile is an inventory master: the names given "
                                  "to the values of 'Plant' cannot be recovered"))
        << changes_text().toStdString();
    click_next();
    EXPECT_EQ(mapping_list("OEM")->currentText(), "Description");
    EXPECT_EQ(mapping_list("Product Family")->currentText(), "(Not mapped)");
    EXPECT_EQ(carry_boxes().back(), (std::pair<QString, bool>{"Owner", false}));
}

// One answer to the question about an unusable profile, and the page the wizard must be on
// afterwards: yes leads to step 2, no stays on step 1.
struct BadAnswer {
    std::string label;
    bool go_on;
    int page_after;
};

// GoogleTest finds this by the type's namespace and prints the label in place of the raw bytes.
void PrintTo(const BadAnswer& c, std::ostream* os) { *os << c.label; }

class BadProfileInWizard : public Profiles, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(BadProfileInWizard, ShowsTheMessageAndGoesOnWithoutItOnlyWhenTold) {
    browse_to(write_file("december.csv", DECEMBER_REGISTER));
    // The format number is all the file holds, so it has to be refused on that alone, before any
    // other field is asked for.
    const QString bad = write_file("newer.json", R"({"format_version": 7})");
    dialogs.open_answers.push_back(bad);
    dialogs.yes_no_answers = {GetParam().go_on};
    click(find<QPushButton>("useProfileButton"));
    // The reason and the question share one box, so a separate error box would break this count.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0],
              (testing::ShownBox{
                  "question", "Profile Not Usable",
                  "The profile \"" + bad +
                      "\" cannot be used: it was written in profile format 7 by a newer version "
                      "of this program; this version reads format 1. Update the program to use "
                      "it.\n\nGo on without a profile, with the proposed choices?"}));
    EXPECT_EQ(app.current_page(), GetParam().page_after);
    // Holds for both answers: going on means going on with the proposals, never with parts of the
    // bad file.
    EXPECT_FALSE(app.profiles().applied.has_value());
    // The name fields exist only on step 2, so there is nothing to compare after "No".
    if (app.current_page() == 2) {
        EXPECT_EQ(facility_names(), (QStringList{"P001", "P003"}));
    }
}

// No name generator is given, so the cases are numbered 0 and 1 in the test names and the label
// appears only as the printed parameter.
INSTANTIATE_TEST_SUITE_P(Answers, BadProfileInWizard,
                         ::testing::Values(BadAnswer{"GoOn", true, 2},
                                           BadAnswer{"Stay", false, 1}));

}  // namespace
}  // namespace kestrune
