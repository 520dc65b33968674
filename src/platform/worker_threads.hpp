#pragma once
// Worker threads as the system allows them: as many as wanted or, when it
// has no more to give, fewer; the count every pool asks for is
// usable_cores() (platform/cpu_count.hpp).
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace kestrune::platform {

// Starts up to `wanted` threads running `work`, appending them to `threads`,
// and stops at the first the system cannot start (a std::system_error: no
// more threads, or no memory for one). Returns how many were started,
// possibly none: the caller then does the work itself.
std::size_t start_threads(std::vector<std::thread>& threads, std::size_t wanted,
                          const std::function<void()>& work);

// For tests: asked before each start, counting the starts of this process
// from 0 since it was set, whether that start fails as when the system has
// no thread left. An empty function (the default) fails none.
void set_thread_start_fault(std::function<bool(std::size_t start)> fault);

}  // namespace kestrune::platform
