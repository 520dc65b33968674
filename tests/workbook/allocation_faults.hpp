#pragma once
// A seam for tests of running out of memory: while armed, every allocation
// by plain new of at least `fail_allocations_from` bytes throws
// std::bad_alloc (with `spare_test_thread`, only on threads other than
// `test_thread`). Replacing new and delete in a file of its own keeps the
// compiler from pairing malloc and delete in one inlined body.
#include <atomic>
#include <cstddef>
#include <thread>

namespace kestrune::testing {

extern std::atomic<std::size_t> fail_allocations_from;
extern std::atomic<bool> spare_test_thread;
extern std::thread::id test_thread;
extern std::atomic<std::size_t> refused_allocations;

}  // namespace kestrune::testing
