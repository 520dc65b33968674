// Every long task of the wizard runs off the window's thread with progress
// and Cancel: building the rows, the export, the comparison with a previous
// master, "Save as CSV…", "Save profile…" and reading a profile. The work is
// held at its start through the runner's report hook, so each task is seen running
// however fast it is; Cancel is not an error, and a failure is shown.
#include <QDialog>
#include <QDir>
#include <QProgressBar>

#include "error.hpp"
#include "wizard_driver.hpp"

namespace kestrune {
namespace {

using testing::ShownBox;
using testing::Wizard;

// One task: how the wizard is brought to its button, the button, where its
// work shows, and what the user is told when it fails or is cancelled.
class LongWork;
struct TaskCase {
    const char* name;
    WorkRunner* (LongWork::*prepare)();  // returns the runner that runs the task
    const char* button;
    const char* bar;
    const char* cancel;
    const char* status;  // the label the work's progress is shown in
    const char* what;    // the work as the status line names it
    ShownBox failure;    // the box after the work failed with "the disk went away"
    const char* after_cancel;
};
void PrintTo(const TaskCase& c, std::ostream* os) { *os << c.name; }

class LongWork : public testing::Wizard, public ::testing::WithParamInterface<TaskCase> {
  protected:
    void SetUp() override {
        Wizard::SetUp();
        // Serial A1 twice: a problem to review.
        drive_to_summary("Plant,Tag,S/N,Make\nN,t1,A1,Acme\nN,t2,A1,Acme\n", {"North"}, {});
    }

  public:  // what the cases name
    WorkRunner* compare() {
        dialogs.open_answers.push_back(dir.filePath("old.xlsx"));
        return &app.work();
    }
    WorkRunner* problem_csv() {
        click(find<QPushButton>("reviewProblemsButton"));
        auto* dialog = app.findChild<QDialog*>(QStringLiteral("problemDialog"));
        EXPECT_NE(dialog, nullptr);
        dialogs.save_answers.push_back(dir.filePath("problems.csv"));
        return dialog ? dialog->findChild<WorkRunner*>(QStringLiteral("rowTableWork")) : nullptr;
    }
    WorkRunner* save_profile() {
        dialogs.save_answers.push_back(dir.filePath("profile.json"));
        return &app.work();
    }
    WorkRunner* export_workbook() {
        type_into(find<QLineEdit>("outputPathEntry"), dir.filePath("out.xlsx"));
        dialogs.yes_no_answers = {false};  // not opening the folder
        return &app.work();
    }
    WorkRunner* build_rows() {
        click_back();
        EXPECT_EQ(app.current_page(), 3);
        dialogs.yes_no_answers = {true};  // go on without Model / Version
        return &app.work();
    }
    WorkRunner* read_profile() {
        while (app.current_page() > 1) click_back();
        dialogs.open_answers.push_back(dir.filePath("profile.json"));
        dialogs.yes_no_answers = {false};  // not going on without it
        return &app.work();
    }

  protected:
    // A click on the widget named `button` that leaves the work it starts running.
    void press(const char* button) {
        QWidget* w = find<QWidget>(button);
        ASSERT_NE(w, nullptr);
        Wizard::press(w);
    }

    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_P(LongWork, RunsOffTheWindowsThreadWithProgressAndCancelIsNoError) {
    const TaskCase& c = GetParam();
    WorkRunner* runner = (this->*c.prepare)();
    ASSERT_NE(runner, nullptr);
    // Held as it starts until Cancel: the job itself never runs.
    testing::WorkGate gate(testing::WorkGate::At::start);
    runner->set_report_hook(gate.hook());
    const QStringList files_before = files();
    press(c.button);
    ASSERT_TRUE(testing::wait_until([&] { return gate.reached(); }));
    const std::size_t shown_before = dialogs.shown.size();  // any question before the work

    EXPECT_TRUE(runner->busy());
    EXPECT_TRUE(find<QProgressBar>(c.bar)->isVisible());
    EXPECT_TRUE(find<QPushButton>(c.cancel)->isVisible());
    EXPECT_EQ(find<QLabel>(c.status)->text(), QString::fromUtf8(c.what) + "…");
    EXPECT_FALSE(find<QPushButton>(c.button)->isEnabled()) << "held while the work runs";

    press(c.cancel);
    finish_work();
    EXPECT_FALSE(runner->busy());
    EXPECT_FALSE(find<QProgressBar>(c.bar)->isVisible());
    EXPECT_EQ(dialogs.shown.size(), shown_before) << "no box for a cancelled task";
    EXPECT_EQ(find<QLabel>(c.status)->text(), QString::fromUtf8(c.after_cancel));
    EXPECT_EQ(files(), files_before);
    EXPECT_TRUE(find<QPushButton>(c.button)->isEnabled());
}

TEST_P(LongWork, AFailureOfTheWorkIsShownInABox) {
    const TaskCase& c = GetParam();
    WorkRunner* runner = (this->*c.prepare)();
    ASSERT_NE(runner, nullptr);
    runner->set_report_hook([](const WorkProgress&) { throw Error("the disk went away"); });
    const QStringList files_before = files();
    press(c.button);
    finish_work();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back(), c.failure);
    EXPECT_EQ(files(), files_before);
    EXPECT_TRUE(find<QPushButton>(c.button)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, LongWork,
    ::testing::Values(
        TaskCase{"BuildRows",
                 &LongWork::build_rows,
                 "nextButton",
                 "workProgress",
                 "cancelButton",
                 "statusLabel",
                 "Building rows",
                 {"error", "Conversion Failed", "the disk went away"},
                 "Review column mapping. Adjust any mismatches."},
        TaskCase{"Export",
                 &LongWork::export_workbook,
                 "nextButton",
                 "workProgress",
                 "cancelButton",
                 "statusLabel",
                 "Writing",
                 {"error", "Export Failed", "Could not save file:\nthe disk went away"},
                 "Export cancelled; no file was changed."},
        TaskCase{"Compare",
                 &LongWork::compare,
                 "compareMasterButton",
                 "workProgress",
                 "cancelButton",
                 "statusLabel",
                 "Comparing",
                 {"error", "Compare Failed", "the disk went away"},
                 "Comparison cancelled."},
        TaskCase{"ProblemCsv",
                 &LongWork::problem_csv,
                 "saveCsvButton",
                 "rowTableProgress",
                 "rowTableCancel",
                 "rowTableSaved",
                 "Saving",
                 {"error", "Save Failed", "Could not save file:\nthe disk went away"},
                 "Not saved: cancelled."},
        TaskCase{"SaveProfile",
                 &LongWork::save_profile,
                 "saveProfileButton",
                 "workProgress",
                 "cancelButton",
                 "statusLabel",
                 "Saving the profile",
                 {"error", "Profile Not Saved", "Could not save the profile:\nthe disk went away"},
                 "Review the summary then export."},
        TaskCase{"ReadProfile",
                 &LongWork::read_profile,
                 "useProfileButton",
                 "workProgress",
                 "cancelButton",
                 "statusLabel",
                 "Reading the profile",
                 {"question", "Profile Not Usable",
                  "the disk went away\n\nGo on without a profile, with the proposed choices?"},
                 "Load a spreadsheet to begin."}),
    [](const auto& info) { return std::string(info.param.name); });

// The CSV's rows are counted as they are made: a long list shows how far the
// saving has come, and the file is the whole list.
TEST_F(Wizard, SavingTheProblemRowsCountsThemToTheEnd) {
    QByteArray csv = "Plant,Tag,S/N,Make\n";
    for (int i = 0; i < 40000; ++i) csv += "N,t,X,Acme\n";
    dialogs.yes_no_answers = {true};
    drive_to_summary(csv, {"North"}, {});
    click(find<QPushButton>("reviewProblemsButton"));
    auto* dialog = app.findChild<QDialog*>(QStringLiteral("problemDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* runner = dialog->findChild<WorkRunner*>(QStringLiteral("rowTableWork"));
    ASSERT_NE(runner, nullptr);
    QSignalSpy progressed(runner, &WorkRunner::progressed);
    const QString path = dir.filePath("problems.csv");
    dialogs.save_answers.push_back(path);
    click(dialog->findChild<QPushButton*>(QStringLiteral("saveCsvButton")));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("rowTableSaved"))->text(),
              "Saved all 40,000 rows → " + path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().count("\r\n"), 1 + 40000);
    for (const QList<QVariant>& report : progressed)
        EXPECT_EQ(report.at(1).toULongLong(), 40000u) << "the total is the list's length";
}

}  // namespace
}  // namespace kestrune
