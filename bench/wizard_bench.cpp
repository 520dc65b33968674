// Times the wizard end to end on a register file, the real window driven
// offscreen as a user would go: the file loaded, "Next →" through steps 2
// and 3 to step 4 (each facility named by its own value where no name is
// proposed, every question answered yes), then "Export →" to the workbook.
//
//   make build
//   taskset -c 0,1 /usr/bin/time -v build/bench/wizard_bench bench/out/register_1m.csv /tmp/o.xlsx
//
// Prints each stage's wall time; the whole process (start-up and window
// included) is what bench/run.sh times beside kestrune-cli convert.
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <cstdio>
#include <functional>

#include "converter/converter_app.hpp"
#include "converter/work_runner.hpp"
#include "stopwatch.hpp"

using namespace kestrune;

namespace {

// Answers yes to every question and reports every error on stderr.
class Unattended : public Dialogs {
  public:
    bool failed = false;
    std::optional<QString> open_file(QWidget*, const OpenFileRequest&) override { return {}; }
    std::optional<QString> save_file(QWidget*, const SaveFileRequest&) override { return {}; }
    void error(QWidget*, const QString& title, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        failed = true;
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        error(parent, title, text);
    }
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return true; }
    bool open_folder(const QString&) override { return true; }
};

// Runs the event loop until `done` holds (true) or ten minutes pass (false).
// It sleeps until events come, as the window's own loop does: a loop that
// polls would take a core from the work it waits for.
bool wait_for(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10 * 60 * 1000);
    QTimer tick;  // wakes the wait now and then, to see the deadline
    tick.start(100);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

int fail(const char* what) {
    std::fprintf(stderr, "wizard_bench: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    if (argc != 3) return fail("usage: wizard_bench REGISTER OUT.xlsx");
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QFile::remove(output);
    QTemporaryDir profiles;
    Unattended dialogs;
    ConverterApp app(dialogs);
    app.profiles().set_folder(profiles.path());
    app.show();
    if (!QTest::qWaitForWindowExposed(&app)) return fail("the window never showed");
    const auto idle = [&] { return !app.work().busy(); };
    auto* next = app.findChild<QPushButton*>(QStringLiteral("nextButton"));
    if (next == nullptr) return fail("no Next button");

    Stopwatch watch;
    app.load_file(source);
    if (!wait_for([&] { return idle() && app.state().src_df.has_value(); }) || dialogs.failed)
        return fail("the register did not load");
    const double loaded = watch.lap();

    next->click();
    if (!wait_for([&] { return idle() && app.current_page() == 2; })) return fail("no step 2");
    for (auto* entry : app.findChildren<QLineEdit*>(QStringLiteral("facilityNameEntry")))
        if (entry->text().isEmpty()) QTest::keyClicks(entry, QStringLiteral("Site"));
    next->click();
    if (!wait_for([&] { return idle() && app.current_page() == 3; })) return fail("no step 3");
    const double facilities = watch.lap();
    next->click();
    if (!wait_for([&] { return idle() && app.current_page() == 4; }) || dialogs.failed)
        return fail("no step 4");
    const double summary = watch.lap();

    auto* save_as = app.findChild<QLineEdit*>(QStringLiteral("outputPathEntry"));
    if (save_as == nullptr) return fail("no Save As entry");
    save_as->setText(output);
    next->click();
    if (!wait_for([&] { return idle() && QFile::exists(output); }) || dialogs.failed)
        return fail("the export did not finish");
    const double exported = watch.lap();

    std::printf(
        "%zu rows: loaded %.0f ms; steps 2 and 3 %.0f ms; step 4 %.0f ms; export %.0f ms; "
        "load to exported %.0f ms\n",
        app.state().src_df->row_count(), loaded, facilities, summary, exported,
        loaded + facilities + summary + exported);
    return 0;
}
