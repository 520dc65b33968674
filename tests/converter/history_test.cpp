// What changed since last month's master, on step 4 without asking: the
// export remembers the master it wrote, the next register of the same kind
// is compared with it, and a master that is gone is forgotten.
#include <QDate>
#include <QFile>
#include <QLocale>

#include "two_months.hpp"
#include "wizard_driver.hpp"

namespace kestrune {
namespace {

// Both tests run one sequence: reach step 4 with the November rows, export, go back to the load
// page, then reach step 4 with the December rows. What differs is whether the exported file still
// exists the second time.
class History : public testing::Wizard {
  protected:
    // Null when step 4 shows no such row, so assert on it before using the result.
    QFrame* history_row() { return content()->findChild<QFrame*>(QStringLiteral("historyRow")); }

    // The base fixture is built before this member, so its folder exists by the time the path is
    // formed.
    const QString november_master = dir.filePath(QStringLiteral("november.xlsx"));
};

TEST_F(History, StepFourSaysWhatChangedSinceTheLastMasterAndOpensTheChanges) {
    drive_to_summary(testing::NOVEMBER_ROWS, {"P001", "P002"}, {});
    EXPECT_EQ(history_row(), nullptr) << "no master was written before";
    export_to(november_master);

    back_to_load_page();
    drive_to_summary(testing::DECEMBER_ROWS, {"P001", "P002"}, {});
    ASSERT_NE(history_row(), nullptr);
    // Looks the row up again on each poll instead of holding a pointer across event processing.
    ASSERT_TRUE(testing::wait_until([this] { return history_row()->isVisible(); }));
    // The C locale keeps the month name English whatever the machine is set to.
    const QString today =
        QLocale::c().toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy"));
    EXPECT_EQ(find<QLabel>("historyLine")->text(),
              QStringLiteral("Since the last master (%1, november.xlsx): 2 added, 1 removed, 1 "
                             "changed")
                  .arg(today));

    click(find<QPushButton>("historyCompareButton"));
    QDialog* changes = shown_dialog("compareDialog");
    ASSERT_NE(changes, nullptr);
    EXPECT_EQ(changes->windowTitle(), "Changes since november.xlsx");
    // By these counts the old master has 1 + 1 + 1 = 3 rows and the new one 2 + 1 + 1 = 4.
    EXPECT_EQ(changes->findChild<QLabel*>(QStringLiteral("rowTableCounts"))->text(),
              "Rows: 2 added, 1 removed, 1 changed, 1 unchanged; unpaired 0 old, 0 new");
    changes->close();
}

TEST_F(History, AMasterThatIsGoneLeavesNoLine) {
    drive_to_summary(testing::NOVEMBER_ROWS, {"P001", "P002"}, {});
    export_to(november_master);
    ASSERT_TRUE(QFile::remove(november_master));

    back_to_load_page();
    drive_to_summary(testing::DECEMBER_ROWS, {"P001", "P002"}, {});
    EXPECT_EQ(history_row(), nullptr);
    QFile history(QDir(app.profiles().folder()).filePath(QStringLiteral("export-history.json")));
    // The history file itself must remain readable; just the entry goes.
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_FALSE(history.readAll().contains("november.xlsx")) << "the gone master is forgotten";
}

}  // namespace
}  // namespace kestrune
