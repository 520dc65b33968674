/*
 * Starts worker threads and settles for fewer when the system refuses one; a refusal faked through
 * the test hook takes the same catch path as a real one.
 */
#include "platform/worker_threads.hpp"

#include <atomic>
#include <mutex>
#include <new>
#include <system_error>

namespace kestrune::platform {

namespace {

std::mutex fault_mutex;
std::function<bool(std::size_t)> start_fault;
std::atomic<std::size_t> starts{0};

bool start_fails() {
    const std::size_t start = starts++;
    std::lock_guard lock(fault_mutex);
    // Runs with fault_mutex held, so the function must not call set_thread_start_fault itself.
    return start_fault && start_fault(start);
}

}  // namespace

std::size_t start_threads(std::vector<std::thread>& threads, std::size_t wanted,
                          const std::function<void()>& work) {
    std::size_t started = 0;
    try {
        // With the room reserved first, emplace_back cannot fail on regrowth, so `started` matches
        // the threads appended.
        threads.reserve(threads.size() + wanted);
        for (; started < wanted; ++started) {
            if (start_fails())
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            threads.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // Fewer threads do the same work, only slower.
    } catch (const std::bad_alloc&) {
    }
    return started;
}

void set_thread_start_fault(std::function<bool(std::size_t)> fault) {
    std::lock_guard lock(fault_mutex);
    start_fault = std::move(fault);
    starts = 0;
}

}  // namespace kestrune::platform
