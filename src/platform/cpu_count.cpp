/*
 * Counts the processors in the process's affinity mask, so a process pinned to two of eight cores
 * gets 2, not 8.
 */
#include "platform/cpu_count.hpp"

#ifdef _WIN32
#include <windows.h>

#include <bit>
#else
#include <sched.h>
#endif

namespace kestrune::platform {

std::size_t usable_cores() {
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<std::size_t>(std::popcount(static_cast<unsigned long long>(process)));
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    // A failed call, such as EINVAL when the kernel's mask outgrows cpu_set_t, yields 1.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? static_cast<std::size_t>(n) : 1;
#endif
}

}  // namespace kestrune::platform
