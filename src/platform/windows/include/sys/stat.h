#pragma once
#pragma GCC system_header  // for #include_next
// mingw-w64's <sys/stat.h>, and the file kinds Windows has no name for
// (sockets and symbolic links are never what stat() reports there).
#include_next <sys/stat.h>

#ifndef S_ISSOCK
#define S_ISSOCK(m) 0
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) 0
#endif
