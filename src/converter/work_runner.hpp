#pragma once
// Runs the wizard's long work — reading the register, building the rows,
// writing the workbook — on a thread of its own, so the window keeps
// repainting and answering while it runs. The footer shows how far the work
// has come and offers Cancel; the page's controls are held still meanwhile.
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "converter/bound.hpp"
#include "work_progress.hpp"

namespace kestrune {

// How a piece of work ended.
struct WorkOutcome {
    enum class Kind { done, cancelled, failed } kind = Kind::done;
    QString error;  // the failure's own text, when failed
};

class WorkRunner : public QObject {
    Q_OBJECT
  public:
    // `bar` and `cancel` are the footer's, hidden while nothing runs;
    // `status` shows what the work is doing and gets its earlier text back
    // when it ends; `hold` are disabled while it runs and then restored.
    WorkRunner(QProgressBar* bar, QPushButton* cancel, BoundText& status,
               std::vector<QPointer<QWidget>> hold, QObject* parent);
    // Stops any work still running and waits for it; its `finished` is not called.
    ~WorkRunner() override;

    using Job = std::function<void(WorkProgress&)>;
    using Finished = std::function<void(const WorkOutcome&)>;

    // Runs `job` on its own thread, showing `what` ("Reading", …) with the
    // count of rows in the status line. `finished` runs on the window's
    // thread once the job has ended, after the held widgets are restored.
    // Refused (false) while other work runs.
    bool start(const QString& what, Job job, Finished finished);

    bool busy() const { return thread_ != nullptr; }

    // Asks the work to stop; it ends with WorkOutcome::Kind::cancelled unless
    // it had already finished.
    void cancel();

    // Cancels and waits until the work has ended, reporting its end as usual.
    void cancel_and_wait();

    // Called on the work's thread as the work starts, with nothing done yet,
    // and each time it reports how far it has come (every
    // WorkProgress::REPORT_EVERY rows or so). Tests hold the work still here
    // to act on it while it certainly runs, or make it fail by throwing.
    using ReportHook = std::function<void(const WorkProgress&)>;
    void set_report_hook(ReportHook hook) { report_hook_ = std::move(hook); }

  signals:
    // While the work runs, each time the footer was brought up to date.
    void progressed(qulonglong done, qulonglong total_or_zero);
    // After `finished` has run.
    void work_ended();

  private:
    void show_progress();
    void end(unsigned generation);

    QProgressBar* bar_;
    QPushButton* cancel_;
    BoundText& status_;
    std::vector<QPointer<QWidget>> hold_;
    std::vector<bool> held_enabled_;
    QPointer<QWidget> focus_before_;
    QTimer timer_;
    QString what_;
    QString status_before_;
    std::unique_ptr<WorkProgress> progress_;
    QThread* thread_ = nullptr;
    unsigned generation_ = 0;
    std::exception_ptr failure_;
    Finished finished_;
    ReportHook report_hook_;
};

}  // namespace kestrune
