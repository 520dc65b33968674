#pragma once
// A long step's progress on the terminal: one line on stderr, redrawn as the
// work goes on and cleared when it ends. Quiet when stderr is no terminal, so
// logs and pipes get only the results.
#include <string>

#include "work_progress.hpp"

namespace kestrune::cli {

class TerminalProgress {
  public:
    // `what` names the step: "Reading", "Writing".
    explicit TerminalProgress(std::string what);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // The progress to hand to the work.
    WorkProgress* progress() { return &progress_; }

  private:
    std::string what_;
    bool shown_;
    WorkProgress progress_;
};

}  // namespace kestrune::cli
