#pragma once
#pragma GCC system_header  // for #include_next
// mingw-w64's <string.h>, and memrchr, the GNU function source_file.cpp uses.
#include_next <string.h>

#ifdef __cplusplus
extern "C++" {
inline const void* memrchr(const void* data, int c, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data) + size;
    while (p != static_cast<const unsigned char*>(data))
        if (*--p == static_cast<unsigned char>(c)) return p;
    return nullptr;
}
}
#endif
