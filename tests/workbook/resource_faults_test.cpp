// Export and reading under a memory or thread limit, through seams of our
// own: the system refusing threads at each stage (the workbook's deflate
// crew, the reader's fragment parsers) costs speed, never the result; memory
// running out while the rows are built or the workbook is written ends with
// a message in words, and the file the export would replace stays intact.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "conversion/conversion.hpp"
#include "conversion/messages.hpp"
#include "error.hpp"
#include "matching/matcher.hpp"
#include "platform/worker_threads.hpp"
#include "readers/read_table.hpp"
#include "temp_folder.hpp"
#include "workbook/allocation_faults.hpp"
#include "workbook/inventory_writer.hpp"

namespace kestrune {
namespace {

using testing::fail_allocations_from;
using testing::refused_allocations;
using testing::spare_test_thread;
using testing::test_thread;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A register of distinct rows, large enough that its Inventory sheet is cut
// into many chunks to deflate and many fragments to parse.
SourceTable big_register() {
    SourceTable table({"Plant", "Location", "Description", "Manufacturer", "Model", "Serial No"});
    std::vector<std::string> cells(table.column_count());
    std::vector<std::string_view> views(cells.size());
    for (std::size_t r = 0; r < 20000; ++r) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            cells[c] = (c == 0 ? "P00" + std::to_string(r % 3) : "v" + std::to_string(r * 7 + c));
            views[c] = cells[c];
        }
        table.append_row(views);
    }
    return table;
}

ConversionChoices default_choices(const SourceTable& table) {
    ConversionChoices choices;
    choices.col_map = match_columns(table.columns());
    choices.fac_col = "Plant";
    return choices;
}

// Counts the thread starts and fails those `fails` picks.
struct ThreadFault {
    explicit ThreadFault(std::function<bool(std::size_t)> fails) {
        platform::set_thread_start_fault([this, fails](std::size_t start) {
            ++asked;
            return fails(start);
        });
    }
    ~ThreadFault() { platform::set_thread_start_fault({}); }
    std::atomic<std::size_t> asked{0};
};

struct ThreadCase {
    const char* name;
    std::function<bool(std::size_t)> fails;
};

void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

class FewerThreads : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(FewerThreads, WriteAndReadTheSameWorkbook) {
    const SourceTable source = big_register();
    const Conversion conversion = convert(source, default_choices(source));
    testing::TempFolder tmp;
    write_inventory_master(tmp.file("reference.xlsx"), conversion);
    const SourceTable reference = read_table(tmp.file("reference.xlsx"));

    ThreadFault fault(GetParam().fails);
    write_inventory_master(tmp.file("out.xlsx"), conversion);
    const std::size_t writer_starts = fault.asked;
    EXPECT_GT(writer_starts, 0u) << "the writer started no thread through the seam";
    const SourceTable back = read_table(tmp.file("out.xlsx"));
    EXPECT_GT(fault.asked, writer_starts) << "the reader started no thread through the seam";
    platform::set_thread_start_fault({});

    ASSERT_EQ(back.columns(), reference.columns());
    ASSERT_EQ(back.row_count(), conversion.rows.size());
    for (std::size_t r = 0; r < back.row_count(); ++r)
        for (std::size_t c = 0; c < back.column_count(); ++c)
            ASSERT_EQ(back.cell(r, c), reference.cell(r, c)) << "row " << r << ", column " << c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FewerThreads,
    ::testing::Values(ThreadCase{"none_refused", [](std::size_t) { return false; }},
                      ThreadCase{"every_thread_refused", [](std::size_t) { return true; }},
                      ThreadCase{"only_the_first_start",
                                 [](std::size_t start) { return start != 0; }},
                      ThreadCase{"from_the_third_on", [](std::size_t start) { return start >= 2; }},
                      ThreadCase{"every_other", [](std::size_t start) { return start % 2 == 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Memory running out: while the rows are built, or while the workbook is
// written (on worker threads, or on the calling one when none starts).
struct MemoryCase {
    const char* name;
    std::size_t fail_from;  // bytes
    bool threads;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class OutOfMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(OutOfMemory, WritingSaysSoInWordsAndKeepsTheFile) {
    const SourceTable source = big_register();
    const Conversion conversion = convert(source, default_choices(source));
    testing::TempFolder tmp;
    const std::string target = tmp.file("inventory_master.xlsx");
    std::ofstream(target, std::ios::binary) << "last week's master";

    ThreadFault fault([threads = GetParam().threads](std::size_t) { return !threads; });
    std::string message;
    fail_allocations_from = GetParam().fail_from;
    try {
        write_inventory_master(target, conversion);
    } catch (const Error& e) {
        message = e.what();
    }
    fail_allocations_from = 0;
    EXPECT_EQ(message, WRITE_OUT_OF_MEMORY_MESSAGE);
    EXPECT_EQ(slurp(target), "last week's master");
    EXPECT_EQ(tmp.entries(), std::vector<std::string>{"inventory_master.xlsx"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutOfMemory,
    ::testing::Values(MemoryCase{"a_chunk_on_worker_threads", 256 << 10, true},
                      MemoryCase{"a_chunk_on_the_calling_thread", 256 << 10, false},
                      MemoryCase{"the_package_buffers", 64 << 10, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Memory runs short only for the worker threads (their stacks and chunks
// being what it lacks): the calling thread finishes the work alone.
TEST(OutOfMemory, OnTheWorkersTheCallingThreadWritesAlone) {
    const SourceTable source = big_register();
    const Conversion conversion = convert(source, default_choices(source));
    testing::TempFolder tmp;
    write_inventory_master(tmp.file("reference.xlsx"), conversion);

    test_thread = std::this_thread::get_id();
    spare_test_thread = true;
    refused_allocations = 0;
    fail_allocations_from = 256 << 10;
    std::string failure;
    try {
        write_inventory_master(tmp.file("out.xlsx"), conversion);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    fail_allocations_from = 0;
    spare_test_thread = false;
    ASSERT_EQ(failure, "");
    EXPECT_GT(refused_allocations, 0u) << "no worker ran short of memory";
    const SourceTable reference = read_table(tmp.file("reference.xlsx"));
    const SourceTable back = read_table(tmp.file("out.xlsx"));
    ASSERT_EQ(back.row_count(), reference.row_count());
    for (std::size_t r = 0; r < back.row_count(); ++r)
        for (std::size_t c = 0; c < back.column_count(); ++c)
            ASSERT_EQ(back.cell(r, c), reference.cell(r, c)) << "row " << r << ", column " << c;
}

TEST(OutOfMemory, BuildingTheRowsSaysSoInWords) {
    const SourceTable source = big_register();
    const ConversionChoices choices = default_choices(source);
    std::string message;
    // The rows copy no text, so their largest pieces are a few bytes a row:
    // the serial-number look-up of 20,000 rows takes 256 KB.
    fail_allocations_from = 128 << 10;
    try {
        convert(source, choices);
    } catch (const Error& e) {
        message = e.what();
    }
    fail_allocations_from = 0;
    EXPECT_EQ(message, CONVERT_OUT_OF_MEMORY_MESSAGE);
}

}  // namespace
}  // namespace kestrune
