/*
 * Shows one redrawn progress line on stderr for as long as the object lives. When stderr is no
 * terminal the callback is empty and nothing is written.
 */
#include "cli/terminal_progress.hpp"

#include <unistd.h>

#include <cstdio>

namespace kestrune::cli {

namespace {

// Back to the line's start and clear it.
constexpr const char* CLEAR_LINE = "\r\033[K";

}  // namespace

TerminalProgress::TerminalProgress(std::string what)
    : what_(std::move(what)),
      shown_(::isatty(STDERR_FILENO) == 1),
      progress_(
          shown_ ? WorkProgress::Report([this](std::size_t done, std::optional<std::size_t> total) {
              std::fprintf(stderr, "%s%s", CLEAR_LINE, progress_text(what_, done, total).c_str());
              std::fflush(stderr);
          })
                 : WorkProgress::Report()) {}

TerminalProgress::~TerminalProgress() {
    if (shown_) std::fputs(CLEAR_LINE, stderr);
}

}  // namespace kestrune::cli
