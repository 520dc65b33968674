#pragma once
// Runs a reader built on a library that is not safe on hostile files in a
// child process, and takes only its cells back.
//
// FreeXL reads past its buffers on some damaged .xls files (found by
// fuzzing: a stack over-read in its directory handling, a heap over-read
// while loading). In a child of its own, the worst such a file can do is end
// that child; this process then refuses the file and carries on.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrune {

using CellSink = std::function<void(std::uint32_t row, std::uint32_t col, std::string_view text)>;

// Calls `read` in a forked child, handing it a sink whose cells arrive here,
// in order, at `on_cell`. A kestrune::Error thrown by `read` in the child is
// thrown again here with the same message; a child that dies, breaks off or
// sends nothing for `idle_limit` (hung, then) is ended and makes this throw
// kestrune::Error(`died_message`). An exception thrown by `on_cell` stops the
// child and propagates.
void read_cells_in_child(const std::function<void(const CellSink&)>& read, const CellSink& on_cell,
                         const std::string& died_message, std::chrono::milliseconds idle_limit);

}  // namespace kestrune
