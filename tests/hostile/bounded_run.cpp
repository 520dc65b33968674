/*
 * Forks a child that limits itself, does the work and sends the resulting text back through a
 * pipe. The parent reads that pipe to its end before it waits: a report larger than the pipe's
 * buffer would otherwise leave both processes stuck. The limits are set after the fork, so the
 * test process stays unlimited. Text, wait status and resource usage then become one Outcome.
 */
#include "hostile/bounded_run.hpp"

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace kestrune::testing {

bool under_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

namespace {

// Sanitized code runs a few times slower and keeps freed memory in quarantine.
constexpr unsigned SANITIZER_SLOWDOWN = 5;
constexpr std::size_t SANITIZER_MEMORY_FACTOR = 3;

// write may take only part of the text, so the rest is offered again. Errors other than EINTR end
// it quietly with a shortened report.
void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

[[noreturn]] void run_child(const std::function<std::string()>& work, Limits limits, int out) {
    if (!under_sanitizer()) {
        rlimit as{};
        // Megabytes to bytes: 1024 << 20 is 1,073,741,824. A C++ allocation beyond the limit
        // typically reaches the catch below as std::bad_alloc.
        as.rlim_cur = as.rlim_max =
            static_cast<rlim_t>(std::max(limits.memory_mb, limits.address_space_mb)) << 20;
        setrlimit(RLIMIT_AS, &as);
    }
    // The default action of SIGALRM ends the process: after 30 s, or 150 s under a sanitizer. Zero
    // seconds would set no alarm at all.
    alarm(under_sanitizer() ? limits.seconds * SANITIZER_SLOWDOWN : limits.seconds);
    std::string report;
    try {
        report = work();
    } catch (const std::exception& e) {
        report = std::string("uncaught: ") + e.what();
    } catch (...) {
        report = "uncaught: (not a std::exception)";
    }
    write_all(out, report);
    close(out);
    // _exit leaves alone the stdio buffers copied from the parent, whose text exit would print a
    // second time.
    _exit(0);
}

}  // namespace

Outcome run_bounded(const std::function<std::string()>& work, Limits limits) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        close(fds[0]);
        run_child(work, limits, fds[1]);
    }
    // While the parent held this write end open, read would never see the end of the pipe.
    close(fds[1]);

    Outcome outcome;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        outcome.report.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.peak_rss_mb = static_cast<std::size_t>(usage.ru_maxrss) / 1024;
    outcome.over_memory =
        outcome.peak_rss_mb >
        limits.memory_mb * (under_sanitizer() ? SANITIZER_MEMORY_FACTOR : std::size_t{1});
    outcome.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // run_child itself exits with 0, so another status means that something ended the process
    // during the work.
    if (!outcome.finished && outcome.signal == 0 && WIFEXITED(status)) {
        outcome.report += "(child exited with status " + std::to_string(WEXITSTATUS(status)) + ")";
    }
    return outcome;
}

std::string describe(const Outcome& outcome) {
    std::string how = outcome.finished            ? "finished"
                      : outcome.signal == SIGALRM ? "out of time"
                      : outcome.signal != 0 ? std::string("killed by ") + strsignal(outcome.signal)
                                            : "failed";
    if (outcome.over_memory) how += " over its memory allowance";
    return how + " after " + std::to_string(outcome.seconds) + " s, peak " +
           std::to_string(outcome.peak_rss_mb) + " MB: " + outcome.report.substr(0, 500);
}

}  // namespace kestrune::testing
