#pragma once
// Runs a piece of work in a forked child under a memory and a time limit, so a
// reader that hangs or grabs all memory fails one test instead of the machine.
#include <cstddef>
#include <functional>
#include <string>

namespace kestrune::testing {

struct Limits {
    std::size_t memory_mb = 1024;  // peak resident size (and address space) allowed
    unsigned seconds = 30;         // wall time allowed
    // Address space allowed when more than memory_mb: memory reserved but
    // never touched costs none.
    std::size_t address_space_mb = 0;
};

struct Outcome {
    bool finished = false;  // the work returned (or threw) in the child
    int signal = 0;         // what ended the child otherwise (SIGALRM: time is up)
    std::string report;     // what the work returned
    std::size_t peak_rss_mb = 0;
    double seconds = 0;
    bool over_memory = false;  // the peak resident size passed the allowance
};

// True in builds under AddressSanitizer, whose shadow memory rules out an
// address-space limit and whose checks make everything slower.
bool under_sanitizer();

// Runs `work` in a child process limited by `limits` (the memory limit becomes
// RLIMIT_AS except under a sanitizer, where time and memory allowances are
// scaled up instead and the peak resident size is still measured).
// An exception escaping `work` is reported as "uncaught: <what>".
Outcome run_bounded(const std::function<std::string()>& work, Limits limits);

// One line for a failure message: how the child ended and what it used.
std::string describe(const Outcome& outcome);

}  // namespace kestrune::testing
