#pragma once
// How far a long piece of work has come (rows read, built or written) and a
// way to stop it. The work runs on one thread or several; the front end reads
// the count or is told of it, and may ask the work to stop from any thread.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "text/number_text.hpp"

namespace kestrune {

// Thrown out of the work once it was asked to stop. Whatever it was writing
// is abandoned as after any other failure (no partial file is left).
class Cancelled : public Error {
  public:
    Cancelled() : Error("Cancelled.") {}
};

class WorkProgress {
  public:
    // Told of the count so far and the total when the work knows it, on the
    // thread doing the work, one call at a time, every REPORT_EVERY units or so.
    using Report = std::function<void(std::size_t done, std::optional<std::size_t> total)>;
    static constexpr std::size_t REPORT_EVERY = 1 << 14;

    explicit WorkProgress(Report report = {}) : report_(std::move(report)) {}
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // Begins counting afresh; `total` is how many units the work will do,
    // when it can tell.
    void start(std::optional<std::size_t> total) {
        total_.store(total.value_or(UNKNOWN), std::memory_order_relaxed);
        done_.store(0, std::memory_order_relaxed);
    }

    // Counts `n` more units done. Throws Cancelled once cancel() was called,
    // so the work stops at its next step.
    void advance(std::size_t n = 1) {
        check();
        const std::size_t before = done_.fetch_add(n, std::memory_order_relaxed);
        if (report_ && before / REPORT_EVERY != (before + n) / REPORT_EVERY) {
            std::lock_guard lock(report_mutex_);
            report_(before + n, total());
        }
    }

    // Throws Cancelled once cancel() was called.
    void check() const {
        if (cancelled()) throw Cancelled();
    }

    // Asks the work to stop; safe from any thread.
    void cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

    std::size_t done() const noexcept { return done_.load(std::memory_order_relaxed); }
    std::optional<std::size_t> total() const noexcept {
        const std::size_t t = total_.load(std::memory_order_relaxed);
        return t == UNKNOWN ? std::nullopt : std::optional<std::size_t>(t);
    }

  private:
    static constexpr std::size_t UNKNOWN = std::numeric_limits<std::size_t>::max();
    Report report_;
    std::mutex report_mutex_;
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> total_{UNKNOWN};
    std::atomic<bool> cancelled_{false};
};

// The line both front ends show for work under way: "Reading… 120,000 rows"
// while the total is unknown, "Writing… 45%" once it is known.
inline std::string progress_text(std::string_view what, std::size_t done,
                                 std::optional<std::size_t> total) {
    std::string text(what);
    text += "… ";
    if (total && *total > 0) {
        text += std::to_string(std::min(done, *total) * 100 / *total) + "%";
    } else {
        text += text::with_thousands(done) + " rows";
    }
    return text;
}

// For work whose caller may not want to know: counts on `progress` when given.
inline void advance(WorkProgress* progress, std::size_t n = 1) {
    if (progress) progress->advance(n);
}

}  // namespace kestrune
