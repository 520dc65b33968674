// The child-process reader that keeps FreeXL's faults out of this process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "error.hpp"
#include "hostile/bounded_run.hpp"
#include "readers/io/forked_reader.hpp"

namespace kestrune::testing {
namespace {

const std::string DIED = "the reader stopped";
// Far more than any of these readers needs between two sends.
constexpr std::chrono::milliseconds GENEROUS = std::chrono::seconds(10);

// "cells: r,c=text; ...", then "refused: <message>" or "done", then whether
// any child was left unreaped. Run in a bounded child of its own, so that
// the zombie check sees only the reader's child.
std::string run_reader(const std::function<void(const CellSink&)>& read,
                       const CellSink& on_cell_extra = nullptr,
                       std::chrono::milliseconds idle_limit = GENEROUS) {
    std::string out = "cells:";
    try {
        read_cells_in_child(
            read,
            [&](std::uint32_t row, std::uint32_t col, std::string_view text) {
                out += " " + std::to_string(row) + "," + std::to_string(col) + "=" +
                       std::string(text) + ";";
                if (on_cell_extra) on_cell_extra(row, col, text);
            },
            DIED, idle_limit);
        out += " done";
    } catch (const Error& e) {
        out += std::string(" refused: ") + e.what();
    }
    const bool reaped = ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
    return out + (reaped ? "" : " (child left behind)");
}

struct ReaderCase {
    std::string name;
    std::function<void(const CellSink&)> read;
    std::string expected;
    std::chrono::milliseconds idle_limit = GENEROUS;
};

// A cell big enough that the child sends it at once rather than buffering it.
const std::string FLUSHED_CELL(70000, 'x');
constexpr std::uint32_t SLOW_CELLS = 6;

// SLOW_CELLS such cells, some time apart: 0,0=...; 1,0=...; ...
std::string slow_cells_report() {
    std::string out = "cells:";
    for (std::uint32_t r = 0; r < SLOW_CELLS; ++r)
        out += " " + std::to_string(r) + ",0=" + FLUSHED_CELL + ";";
    return out + " done";
}

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class ForkedReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ForkedReader, GivesTheCellsOrRefusesAndReapsItsChild) {
    const ReaderCase& c = GetParam();
    Outcome outcome =
        run_bounded([&] { return run_reader(c.read, nullptr, c.idle_limit); }, Limits{256, 20});
    ASSERT_TRUE(outcome.finished) << describe(outcome);
    EXPECT_EQ(outcome.report, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Child, ForkedReader,
    ::testing::Values(ReaderCase{"CellsArriveInOrder",
                                 [](const CellSink& sink) {
                                     sink(0, 0, "Plant");
                                     sink(0, 1, std::string("a\0b", 3));
                                     // Longer than the pipe's buffers.
                                     sink(70000, 255, std::string(100000, 'x'));
                                 },
                                 std::string("cells: 0,0=Plant; 0,1=a") + '\0' +
                                     "b; 70000,255=" + std::string(100000, 'x') + "; done"},
                      ReaderCase{"RefusalKeepsItsMessage",
                                 [](const CellSink& sink) {
                                     sink(0, 0, "Plant");
                                     throw Error("This workbook is password-protected.");
                                 },
                                 "cells: 0,0=Plant; refused: This workbook is password-protected."},
                      ReaderCase{"CrashingReaderIsRefused",
                                 [](const CellSink& sink) {
                                     sink(0, 0, "Plant");
                                     std::raise(SIGSEGV);
                                 },
                                 // What it sent was still in its buffer: the whole read is refused.
                                 "cells: refused: " + DIED},
                      ReaderCase{"AbortingReaderIsRefused", [](const CellSink&) { std::abort(); },
                                 "cells: refused: " + DIED},
                      ReaderCase{"OtherExceptionIsRefused",
                                 [](const CellSink&) { throw std::runtime_error("internal"); },
                                 "cells: refused: " + DIED},
                      // A hang in the library: ended after the idle limit, not waited for.
                      ReaderCase{"HungReaderIsEndedAndRefused",
                                 [](const CellSink& sink) {
                                     sink(0, 0, FLUSHED_CELL);
                                     for (;;) ::pause();
                                 },
                                 "cells: 0,0=" + FLUSHED_CELL + "; refused: " + DIED,
                                 std::chrono::milliseconds(300)},
                      // Longer in all than the idle limit, but never silent that long.
                      ReaderCase{"SlowReaderThatKeepsSendingIsWaitedFor",
                                 [](const CellSink& sink) {
                                     for (std::uint32_t r = 0; r < SLOW_CELLS; ++r) {
                                         sink(r, 0, FLUSHED_CELL);
                                         std::this_thread::sleep_for(
                                             std::chrono::milliseconds(150));
                                     }
                                 },
                                 slow_cells_report(), std::chrono::milliseconds(800)}),
    [](const auto& info) { return info.param.name; });

// The receiving side refusing midway (a cap reached) must not leave the
// child writing into a pipe nobody reads.
TEST(ForkedReader, ReceiverThatStopsEndsTheChild) {
    Outcome outcome = run_bounded(
        [] {
            return run_reader(
                [](const CellSink& sink) {
                    for (std::uint32_t r = 0;; ++r) sink(r, 0, "endless");
                },
                [](std::uint32_t row, std::uint32_t, std::string_view) {
                    if (row == 100000) throw Error("The table is too large.");
                });
        },
        Limits{256, 20});
    ASSERT_TRUE(outcome.finished) << describe(outcome);
    EXPECT_TRUE(outcome.report.ends_with(" 100000,0=endless; refused: The table is too large."))
        << outcome.report.substr(outcome.report.size() - 200);
}

}  // namespace
}  // namespace kestrune::testing
