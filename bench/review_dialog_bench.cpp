// Times the wizard's review of problem rows on a big register: step 4 built
// from step 3, the click on "Review N problems…" until the dialog is on
// screen, and a sort, a facility filter, a search and back to every row in
// its table; then, with those rows written as a master and one row in
// twenty moved, the click on "Compare with a previous master…" until its
// dialog is on screen.
//
//   make build
//   QT_QPA_PLATFORM=offscreen /usr/bin/time -v build/bench/review_dialog_bench 100000
//
// The register is made in memory: five plants, the serial of every row from
// the 60,001st on repeating one of an earlier row of the same plant, and
// scattered placeholder serials, empty makes and rows without a plant.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <string>

#include "converter/converter_app.hpp"
#include "stopwatch.hpp"
#include "workbook/inventory_writer.hpp"

using namespace kestrune;

namespace {

// Answers yes to every question, picks `open_answer` and cancels saving.
class Unattended : public Dialogs {
  public:
    std::optional<QString> open_answer;
    std::optional<QString> open_file(QWidget*, const OpenFileRequest&) override {
        return open_answer;
    }
    std::optional<QString> save_file(QWidget*, const SaveFileRequest&) override { return {}; }
    void error(QWidget*, const QString& title, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        error(parent, title, text);
    }
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return true; }
    bool open_folder(const QString&) override { return true; }
};

SourceTable big_register(std::size_t rows) {
    SourceTable table(
        {"Plant", "Tag", "Description", "Manufacturer", "Model number", "ManufSerialNo"});
    constexpr std::size_t REPEAT = 60000;
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string plant = i % 101 == 0 ? "" : "P00" + std::to_string(i % 5);
        const std::string tag = "T-" + std::to_string(i);
        const std::string serial = i % 97 == 0 ? "N/A" : "SN" + std::to_string(i % REPEAT);
        const std::string make = i % 89 == 0 ? "" : "Acme";
        const std::string_view cells[] = {plant, tag, "Pump", make, "M-1", serial};
        table.append_row(cells);
    }
    return table;
}

// Lets the window draw what is pending.
void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Waits until the work running off the window's thread has ended.
void finish_work(ConverterApp& app) {
    while (app.work().busy()) {
        QSignalSpy ended(&app.work(), &WorkRunner::work_ended);
        if (!ended.wait(600000)) return;
    }
    settle();
}

// The register as a CSV file, to be loaded as the user loads it.
QString register_file(const SourceTable& table) {
    const QString path = QDir::temp().filePath(QStringLiteral("review_dialog_bench.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    QByteArray text;
    for (std::size_t c = 0; c < table.column_count(); ++c)
        text += (c ? "," : "") + QByteArray::fromStdString(table.columns()[c]);
    text += '\n';
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        for (std::size_t c = 0; c < table.column_count(); ++c) {
            const std::string_view cell = table.cell(r, c);
            text += (c ? "," : "") + QByteArray(cell.data(), static_cast<qsizetype>(cell.size()));
        }
        text += '\n';
    }
    file.write(text);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    const std::size_t rows = argc > 1 ? std::stoul(argv[1]) : 100000;
    Unattended dialogs;
    ConverterApp app(dialogs);
    app.show();
    if (!QTest::qWaitForWindowExposed(&app)) return 1;

    app.load_file(register_file(big_register(rows)));
    finish_work(app);
    app._validate_load();
    app._validate_facility();
    Stopwatch watch;
    app._validate_columns();  // builds step 4, the problem list with it
    finish_work(app);
    const double summary = watch.lap();
    auto* button = app.findChild<QPushButton*>("reviewProblemsButton");
    if (app.current_page() != 4 || button == nullptr) return 1;

    watch.lap();
    button->click();
    auto* dialog = app.findChild<QDialog*>("problemDialog");
    if (dialog == nullptr || !QTest::qWaitForWindowExposed(dialog)) return 1;
    settle();
    const double shown = watch.lap();

    auto* view = dialog->findChild<QTableView*>("rowTableView");
    view->sortByColumn(1, Qt::DescendingOrder);
    settle();
    const double sorted = watch.lap();
    auto* facility = dialog->findChild<QComboBox*>("facilityFilter");
    facility->setCurrentIndex(2);
    settle();
    const double filtered = watch.lap();
    dialog->findChild<QLineEdit*>("searchBox")->setText(QStringLiteral("SN1234"));
    settle();
    const double searched = watch.lap();
    const int left = view->model()->rowCount();
    facility->setCurrentIndex(0);
    dialog->findChild<QLineEdit*>("searchBox")->clear();
    settle();
    const double cleared = watch.lap();

    std::printf(
        "%zu rows, %s: step 4 %.0f ms; click to dialog shown %.0f ms; sort by row %.0f ms; "
        "one facility %.0f ms; search %.0f ms (%d rows left); back to all %.0f ms (%d rows)\n",
        rows, qPrintable(button->text()), summary, shown, sorted, filtered, searched, left, cleared,
        view->model()->rowCount());
    dialog->close();
    settle();

    // The previous master: these rows with every twentieth Physical Location changed.
    const OutputRows& built = app.state()._conversion->rows;
    OutputRows previous(built.columns());
    const std::size_t location = *previous.column_index("Physical Location");
    std::vector<std::string_view> cells(previous.column_count());
    for (std::size_t r = 0; r < built.size(); ++r) {
        for (std::size_t c = 0; c < previous.column_count(); ++c)
            cells[c] = c == location && r % 20 == 0 ? std::string_view("moved") : built.cell(r, c);
        previous.append_row(cells);
    }
    const QString master = QDir::temp().filePath(QStringLiteral("review_dialog_bench.xlsx"));
    const ConversionChoices& choices = app.state().choices;
    write_inventory_master(master.toStdString(), previous, choices.col_map, choices.fac_col,
                           choices.single_facility, choices.keep_optional);
    dialogs.open_answer = master;
    watch.lap();
    app.findChild<QPushButton*>("compareMasterButton")->click();
    finish_work(app);
    auto* compared = app.findChild<QDialog*>("compareDialog");
    if (compared == nullptr || !QTest::qWaitForWindowExposed(compared)) return 1;
    settle();
    const double compare = watch.lap();
    std::printf("compare with a %zu-row master: click to dialog shown %.0f ms (%d lines)\n",
                previous.size(), compare,
                compared->findChild<QTableView*>("rowTableView")->model()->rowCount());
    compared->close();
    QFile::remove(master);
    return 0;
}
