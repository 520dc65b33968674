/*
 * Replaces the global new and delete so that a test can make large allocations fail on demand. The
 * array and nothrow forms of new defined here end in operator new(size), which alone decides
 * whether to refuse; the forms of delete go to std::free, matching its malloc.
 */
#include "workbook/allocation_faults.hpp"

#include <cstdlib>
#include <new>

namespace kestrune::testing {

std::atomic<std::size_t> fail_allocations_from{0};
std::atomic<bool> spare_test_thread{false};
// Not atomic, so set it before other threads can read it, that is before arming with
// spare_test_thread on.
std::thread::id test_thread;
std::atomic<std::size_t> refused_allocations{0};

}  // namespace kestrune::testing

using kestrune::testing::fail_allocations_from;

void* operator new(std::size_t size) {
    // 0 means disarmed. With a limit of 4096, a request for 4095 bytes passes and one for 4096 is
    // refused.
    const std::size_t limit = fail_allocations_from.load(std::memory_order_relaxed);
    if (limit != 0 && size >= limit &&
        !(kestrune::testing::spare_test_thread &&
          std::this_thread::get_id() == kestrune::testing::test_thread)) {
        ++kestrune::testing::refused_allocations;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

// Every other form of plain new and delete goes the same way, so that
// nothing allocated here is freed elsewhere (the sanitizers check).
void* operator new[](std::size_t size) { return operator new(size); }
// Goes through the throwing form, so a refusal is counted here too and comes back as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
