// "Use profile…" as a list of the saved profiles, driven through its
// widgets: the best fit first, the export's own profile named as such,
// rename and delete in place; and "Save profile…" asking before it replaces
// other choices.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "conversion/profile.hpp"
#include "two_months.hpp"
#include "wizard_driver.hpp"

namespace kestrune {
namespace {

// Drives the list of saved profiles through its own widgets, checking the rows it shows and the
// files left in the profile folder. The first test exports once to get a profile for its own
// columns, adds one that fits none of them, then renames, deletes and uses entries in one open
// dialog. The second test asks four times to save to the same path and checks when a question
// comes. Answers for file dialogs and questions go into dialogs before the click that needs them,
// and the boxes shown are read back from dialogs.shown.
class ProfileList : public testing::Wizard {
  protected:
    // Only builds the path; the file need not exist, so it also serves to check that one is gone.
    QString in_profiles(const QString& name) {
        return QDir(app.profiles().folder()).filePath(name);
    }
    // A named profile of another register, saved on 1 December 2025.
    void save_other_register_profile() {
        Profile p;
        p.saved_at = "2025-12-01T12:00:00Z";
        p.source_file = "werk.csv";
        // Neither column is in the register the test loads, which gives this profile "0 of 2" and
        // the place below the export's own.
        p.source_columns = {"Werk", "Beschreibung"};
        p.single_facility = "Werk Süd";
        save_profile(QFile::encodeName(in_profiles("Other plant.json")).toStdString(), p);
    }
    // Null when the dialog or its tree is not there, so the caller asserts before using it.
    QTreeWidget* open_list() {
        click(find<QPushButton>("useProfileButton"));
        QDialog* d = shown_dialog("profileListDialog");
        return d ? d->findChild<QTreeWidget*>(QStringLiteral("profileList")) : nullptr;
    }
    // A copy of the texts in list order; call it again after a rename or delete to see the change.
    static std::vector<QStringList> rows(const QTreeWidget* list) {
        std::vector<QStringList> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            QStringList texts;
            for (int c = 0; c < list->columnCount(); ++c) texts << item->text(c);
            out.push_back(texts);
        }
        return out;
    }
    static QPushButton* button(QTreeWidget* list, const char* name) {
        return list->window()->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The list shows local time, so the expected text is worked out from the UTC stamp:
    // 2025-12-01T12:00:00Z reads "1 December 2025, 13:00" one hour east of UTC. The C locale keeps
    // the month's name English on every machine.
    static QString saved_text(const char* utc) {
        return QLocale::c().toString(
            QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate).toLocalTime(),
            QStringLiteral("d MMMM yyyy, HH:mm"));
    }
};

TEST_F(ProfileList, ListsTheBestFitFirstAndRenamesDeletesAndUsesInPlace) {
    drive_to_summary(testing::NOVEMBER_ROWS, {"North", "South"}, {});
    export_to(dir.filePath("november.xlsx"));
    save_other_register_profile();
    back_to_load_page();
    browse_to(write_file("register.csv", testing::NOVEMBER_ROWS));

    QTreeWidget* list = open_list();
    ASSERT_NE(list, nullptr);
    std::vector<QStringList> shown = rows(list);
    ASSERT_EQ(shown.size(), 2u);
    // The third column is left out for this row, as it holds the moment the export ran.
    EXPECT_EQ(shown[0][0], "Last used for these columns");
    EXPECT_EQ(shown[0][1], "register.csv");
    EXPECT_EQ(shown[0][3], "5 of 5");
    EXPECT_EQ(shown[1], (QStringList{"Other plant", "werk.csv", saved_text("2025-12-01T12:00:00Z"),
                                     "0 of 2"}));

    // Rename: the name is edited where it stands.
    list->setCurrentItem(list->topLevelItem(1));
    press(button(list, "profileRenameButton"));
    QLineEdit* editor = nullptr;
    // The editor exists only once editing has begun, so each pass looks it up anew; after the
    // assert it is not null.
    ASSERT_TRUE(testing::wait_until([&] {
        editor = list->findChild<QLineEdit*>();
        return editor && editor->isVisible();
    }));
    // With the old name selected, the typed text replaces it; Return then commits the edit.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Werk South"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(testing::wait_until([&] { return QFile::exists(in_profiles("Werk South.json")); }));
    EXPECT_FALSE(QFile::exists(in_profiles("Other plant.json")));
    EXPECT_EQ(rows(list).at(1).at(0), "Werk South");
    EXPECT_EQ(list->currentItem()->text(0), "Werk South") << "the renamed one stays selected";

    // Delete, after a question.
    dialogs.shown.clear();
    // The answer has to be in place before the click, since the question comes up while the click
    // is handled.
    dialogs.yes_no_answers = {true};
    click(button(list, "profileDeleteButton"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0],
              (testing::ShownBox{"question", "Delete Profile?",
                                 "Delete the profile \"Werk South\"? This cannot be undone."}));
    EXPECT_FALSE(QFile::exists(in_profiles("Werk South.json")));
    EXPECT_EQ(rows(list).size(), 1u);

    // Use: on to step 2 with the export's choices.
    list->setCurrentItem(list->topLevelItem(0));
    click(button(list, "profileUseButton"));
    EXPECT_EQ(app.current_page(), 2);
    ASSERT_TRUE(app.profiles().applied.has_value());
    EXPECT_EQ(app.profiles().applied->choices.fac_map.at("P001"), "North");
}

TEST_F(ProfileList, SavingUnderANameThatHoldsOtherChoicesAsksFirst) {
    drive_to_summary(testing::NOVEMBER_ROWS, {"North", "South"}, {});
    const QString mine = in_profiles("Monthly.json");
    dialogs.save_answers = {mine};
    click(find<QPushButton>("saveProfileButton"));
    ASSERT_TRUE(QFile::exists(mine));
    EXPECT_EQ(dialogs.save_requests.at(0).initial_path, in_profiles("register.json"))
        << "offered in the profile folder, under the register's name";
    const auto saved_bytes = [&] {
        QFile f(mine);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Emptying the record here lets the next two checks count only the boxes shown from now on.
    const QByteArray first = saved_bytes();
    dialogs.shown.clear();

    // The same choices again: replaced without a question.
    dialogs.save_answers = {mine};
    click(find<QPushButton>("saveProfileButton"));
    EXPECT_TRUE(dialogs.shown.empty());

    // Other names for the plants: asked, and "No" keeps the saved ones.
    click_back();
    click_back();
    auto entries = content()->findChildren<QLineEdit*>(QStringLiteral("facilityNameEntry"));
    ASSERT_EQ(entries.size(), 2);
    type_into(entries[0], QStringLiteral("East"));
    click_next();
    // Empty lists change nothing on step 3, so the plant's name is the only choice that differs
    // from the saved file.
    set_lists_and_go_on({}, {});
    dialogs.save_answers = {mine};
    dialogs.yes_no_answers = {false};
    click(find<QPushButton>("saveProfileButton"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0],
              (testing::ShownBox{"question", "Replace Profile?",
                                 "The profile \"Monthly\" holds other choices than this "
                                 "conversion.\n\nReplace them with this conversion's?"}));
    EXPECT_EQ(saved_bytes(), first);

    dialogs.save_answers = {mine};
    dialogs.yes_no_answers = {true};
    click(find<QPushButton>("saveProfileButton"));
    // The quotes make this match a whole JSON string, not a part of a longer name.
    EXPECT_TRUE(saved_bytes().contains("\"East\"")) << saved_bytes().toStdString();
}

}  // namespace
}  // namespace kestrune
