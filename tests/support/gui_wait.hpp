#pragma once
// How every wizard test waits: for a condition, with the event loop running,
// up to a deadline generous enough for the slowest build on a loaded machine.
// Nothing here sleeps for a fixed time or counts event-loop turns: a test goes
// on the moment what it waits for holds, and fails only when it never does.
#include <QCoreApplication>
#include <QEvent>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

#include "work_progress.hpp"

namespace kestrune::testing {

// Long enough for a sanitizer build on two busy cores; a test that passes
// never waits for it.
inline constexpr int GUI_DEADLINE_MS = 120000;

// Delivers what is already posted (layout requests, queued calls, deferred
// deletes), so that geometry and widget lists are those the user would see.
inline void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Runs the event loop until `done()` holds; false if the deadline passed first.
template <typename Condition>
[[nodiscard]] bool wait_until(Condition done, int deadline_ms = GUI_DEADLINE_MS) {
    return QTest::qWaitFor(
        [&] {
            settle();
            return static_cast<bool>(done());
        },
        deadline_ms);
}

// The point at the middle of `w`, in its window's coordinates.
inline QPoint in_window(const QWidget* w) { return w->mapTo(w->window(), w->rect().center()); }

// Whether a pointer at the middle of `w` reaches `w` (or a child of it): the
// widget is shown, laid out, and nothing covers it.
inline bool under_pointer(const QWidget* w) {
    if (!w->isVisible()) return false;
    const QWidget* at = w->window()->childAt(in_window(w));
    return at == w || (at != nullptr && w->isAncestorOf(at));
}

// Holds the next piece of long work still, on its own thread, the first time
// it reports rows done (or, made with `at_start`, as it starts, for work that
// counts nothing), until that work is cancelled or the gate is opened: a test
// of progress or Cancel then acts while the work is certainly under way,
// however fast or slow the machine. Installed as the work runner's report hook.
class WorkGate {
  public:
    enum class At { first_rows, start };
    explicit WorkGate(At at = At::first_rows) : at_(at) {}

    std::function<void(const WorkProgress&)> hook() {
        return [this](const WorkProgress& progress) { hold(progress); };
    }
    // Set by the work's thread once it is held.
    bool reached() const { return reached_.load(); }
    // Lets held work go on without being cancelled.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    void hold(const WorkProgress& progress) {
        std::unique_lock lock(mutex_);
        if (used_ || (at_ == At::first_rows && progress.done() == 0)) return;
        used_ = true;
        reached_.store(true);
        // The cancel comes from the window's thread without a word to the
        // gate, so it is looked for now and then; the work's own next step
        // then stops it as usual.
        while (!open_ && !progress.cancelled())
            changed_.wait_for(lock, std::chrono::milliseconds(5));
    }

    const At at_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> reached_{false};
    bool used_ = false;
    bool open_ = false;
};

}  // namespace kestrune::testing
