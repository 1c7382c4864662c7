#include "SystemMathLibrary.h"

#include <cstdio>
#include <gnu/libc-version.h>

// The classic tanhf is glibc's before 2.41 on x86-64 (Debian 12); Debian
// 13's rounds correctly, and Debian 12's on arm64 is built with fused
// multiply-adds. Its expf has been the same since 2.28 (Debian 10 on).
SystemMathLibrary systemMathLibrary()
{
    SystemMathLibrary library;
    library.name = std::string ("glibc ") + gnu_get_libc_version();
    library.hasExactRound = true;
#if defined(__x86_64__)
    int major = 0, minor = 0;
    std::sscanf (gnu_get_libc_version(), "%d.%d", &major, &minor);
    library.hasClassicTanh = major == 2 && minor < 41;
    library.hasGlibcExp = major == 2 && minor >= 28;
#endif
    return library;
}
