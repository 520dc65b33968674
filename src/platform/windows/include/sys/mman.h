#pragma once
// The anonymous private mappings FileText uses (source_file.cpp), from
// VirtualAlloc; Windows has no mmap(). Nothing here maps a file.
#include <windows.h>

#include <cstddef>

#define PROT_READ 1
#define PROT_WRITE 2
#define MAP_PRIVATE 2
#define MAP_ANONYMOUS 0x20
#define MAP_FAILED (reinterpret_cast<void*>(-1))
#define MADV_DONTNEED 4
#define _SC_PAGESIZE 30

inline void* mmap(void*, std::size_t size, int, int flags, int fd, long) {
    if (fd != -1 || !(flags & MAP_ANONYMOUS)) return MAP_FAILED;
    void* p = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    return p ? p : MAP_FAILED;
}
inline int munmap(void* p, std::size_t) { return VirtualFree(p, 0, MEM_RELEASE) ? 0 : -1; }
// Pages given back: their contents may go, their addresses stay.
inline int madvise(void* p, std::size_t size, int) {
    return VirtualAlloc(p, size, MEM_RESET, PAGE_READWRITE) ? 0 : -1;
}
inline long sysconf(int) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<long>(info.dwPageSize);
}
