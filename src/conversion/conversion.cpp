/*
 * Builds the output rows first, then groups serial numbers and checks single rows side by side,
 * and joins both results into one summary and one problem list. The rows must be finished before
 * either starts and stay unchanged while both read them.
 */
#include "conversion/conversion.hpp"

#include <exception>
#include <iterator>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "conversion/messages.hpp"
#include "conversion/serial_groups.hpp"
#include "error.hpp"
#include "platform/cpu_count.hpp"
#include "platform/worker_threads.hpp"

namespace kestrune {

namespace {

Conversion convert_rows(const SourceTable& source, const ConversionChoices& choices,
                        WorkProgress* progress) {
    Conversion result;
    result.choices = choices;
    result.rows = build_output_rows(source, choices.col_map, choices.fac_col, choices.fac_map,
                                    choices.single_facility, choices.keep_optional, progress);
    // The grouping and the row-by-row checks only read the rows: the checks
    // run on a thread of their own while this one groups, or after it when
    // the system gives no thread or there is no second core.
    std::vector<Problem> found_row_by_row;
    // An exception that left a thread's function would end the program, so it is kept here and
    // thrown again on the calling thread.
    std::exception_ptr failure;
    auto check_rows = [&] {
        try {
            found_row_by_row = row_problems(result.rows, choices.col_map, source.row_numbers());
        } catch (...) {
            failure = std::current_exception();
        }
    };
    SerialGroups groups;
    {
        // Joins on every way out of the block, also when group_serials throws: destroying a
        // std::thread that is still joinable ends the program, and the checks write to locals of
        // this function.
        struct Joined {
            std::vector<std::thread> threads;
            ~Joined() {
                for (std::thread& t : threads) t.join();
            }
        } helper;
        if (platform::usable_cores() > 1) platform::start_threads(helper.threads, 1, check_rows);
        groups = group_serials(result.rows);
        if (helper.threads.empty()) check_rows();
    }
    // Read only after the join. Running out of memory in the checks thus also reaches convert's
    // handlers.
    if (failure) std::rethrow_exception(failure);
    result.summary = summarize(compute_facility_stats(groups), choices.col_map);
    result.problems = duplicate_serial_problems(result.rows, groups, source.row_numbers());
    result.problems.insert(result.problems.end(),
                           std::make_move_iterator(found_row_by_row.begin()),
                           std::make_move_iterator(found_row_by_row.end()));
    return result;
}

}  // namespace

Conversion convert(const SourceTable& source, const ConversionChoices& choices,
                   WorkProgress* progress) {
    try {
        return convert_rows(source, choices, progress);
    } catch (const std::bad_alloc&) {
        // A container asked for more than its maximum size throws length_error instead of
        // bad_alloc; both give the same message.
        throw Error(CONVERT_OUT_OF_MEMORY_MESSAGE);
    } catch (const std::length_error&) {
        throw Error(CONVERT_OUT_OF_MEMORY_MESSAGE);
    }
}

}  // namespace kestrune
