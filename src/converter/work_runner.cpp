#include "converter/work_runner.hpp"

#include <exception>

#include "converter/qt_text.hpp"

namespace kestrune {

namespace {

// Often enough to look live, seldom enough to cost the work nothing.
constexpr int REFRESH_MS = 50;
// The bar counts in thousandths, so any number of rows fits its int range.
constexpr int BAR_STEPS = 1000;

}  // namespace

WorkRunner::WorkRunner(QProgressBar* bar, QPushButton* cancel, BoundText& status,
                       std::vector<QPointer<QWidget>> hold, QObject* parent)
    : QObject(parent), bar_(bar), cancel_(cancel), status_(status), hold_(std::move(hold)) {
    bar_->hide();
    cancel_->hide();
    timer_.setInterval(REFRESH_MS);
    connect(&timer_, &QTimer::timeout, this, &WorkRunner::show_progress);
}

WorkRunner::~WorkRunner() {
    if (!thread_) return;
    progress_->cancel();
    thread_->wait();
    delete thread_;
}

bool WorkRunner::start(const QString& what, Job job, Finished finished) {
    if (thread_) return false;
    what_ = what;
    status_before_ = status_.value();
    finished_ = std::move(finished);
    failure_ = nullptr;
    // progress_ is set before the thread starts and reset after it ended, so
    // the work's thread may read it here.
    WorkProgress::Report report;
    if (report_hook_)
        report = [this](std::size_t, std::optional<std::size_t>) { report_hook_(*progress_); };
    progress_ = std::make_unique<WorkProgress>(std::move(report));

    // Disabling moves the keyboard focus away; it comes back when the work ends.
    focus_before_ = nullptr;
    for (const QPointer<QWidget>& w : hold_)
        if (w && !focus_before_) focus_before_ = w->window()->focusWidget();
    held_enabled_.clear();
    for (const QPointer<QWidget>& w : hold_) {
        held_enabled_.push_back(w && w->isEnabled());
        if (w) w->setEnabled(false);
    }
    bar_->setRange(0, 0);
    bar_->show();
    cancel_->setEnabled(true);
    cancel_->show();
    status_.set(what_ + QStringLiteral("…"));

    WorkProgress* progress = progress_.get();
    thread_ = QThread::create([this, progress, job = std::move(job), hook = report_hook_] {
        try {
            if (hook) hook(*progress);
            progress->check();  // a Cancel pressed before the job began
            job(*progress);
        } catch (...) {
            failure_ = std::current_exception();
        }
    });
    // A generation tells this run's end from that of a run before it whose
    // queued signal arrives late.
    const unsigned generation = ++generation_;
    connect(thread_, &QThread::finished, this, [this, generation] { end(generation); });
    thread_->start();
    timer_.start();
    return true;
}

void WorkRunner::show_progress() {
    if (!progress_) return;
    const std::size_t done = progress_->done();
    const std::optional<std::size_t> total = progress_->total();
    // Work that counts nothing keeps its name alone in the status line.
    if (done == 0 && !total) return;
    if (total && *total > 0) {
        bar_->setRange(0, BAR_STEPS);
        bar_->setValue(static_cast<int>(std::min<std::size_t>(done, *total) * BAR_STEPS / *total));
    } else {
        bar_->setRange(0, 0);  // the reader cannot tell how many rows will come
    }
    status_.set(to_qstring(progress_text(to_utf8(what_), done, total)));
    emit progressed(done, total.value_or(0));
}

void WorkRunner::cancel() {
    if (!progress_) return;
    progress_->cancel();
    cancel_->setEnabled(false);  // one press is enough
}

void WorkRunner::cancel_and_wait() {
    if (!thread_) return;
    cancel();
    thread_->wait();
    end(generation_);
}

void WorkRunner::end(unsigned generation) {
    if (!thread_ || generation != generation_) return;
    timer_.stop();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    progress_.reset();
    bar_->hide();
    cancel_->hide();
    for (std::size_t i = 0; i < hold_.size(); ++i) {
        if (hold_[i]) hold_[i]->setEnabled(held_enabled_[i]);
    }
    if (focus_before_ && focus_before_->isEnabled()) focus_before_->setFocus(Qt::OtherFocusReason);
    focus_before_ = nullptr;
    status_.set(status_before_);

    WorkOutcome outcome;
    if (failure_) {
        try {
            std::rethrow_exception(failure_);
        } catch (const Cancelled&) {
            outcome.kind = WorkOutcome::Kind::cancelled;
        } catch (const std::exception& e) {
            outcome = {WorkOutcome::Kind::failed, QString::fromUtf8(e.what())};
        } catch (...) {
            outcome = {WorkOutcome::Kind::failed, QStringLiteral("An unexpected failure.")};
        }
    }
    failure_ = nullptr;
    Finished finished = std::move(finished_);
    finished_ = {};
    // As in a button's handler, a failure here must not reach Qt's event loop.
    try {
        if (finished) finished(outcome);
    } catch (const std::exception& e) {
        qWarning("Unhandled failure after the work: %s", e.what());
    }
    emit work_ended();
}

}  // namespace kestrune
