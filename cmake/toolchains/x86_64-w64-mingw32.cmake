# Cross-building for 64-bit Windows on a Debian 12 amd64 machine, with
# Debian's MinGW-w64 toolchain (g++-mingw-w64-x86-64-posix: the variant with
# POSIX threads, which std::thread and std::mutex need) and the libraries
# Debian has no MinGW package for built from Debian's own sources into a
# prefix (tools/win64/cross-deps.sh):
#
#   cmake -S . -B build-win64 -G Ninja --toolchain cmake/toolchains/x86_64-w64-mingw32.cmake \
#         -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5
#
# (tools/win64-check.sh sets it all up). Windows programs run under Wine
# wherever CMake runs them (ctest, gtest's test discovery), in a Wine prefix
# of the build's own (cmake/Kr9Windows.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The prefix that tools/win64/cross-deps.sh fills, beside the build.
if(NOT DEFINED KR9_WIN64_PREFIX)
    set(KR9_WIN64_PREFIX "${CMAKE_BINARY_DIR}/deps/prefix")
endif()
set(KR9_WIN64_PREFIX "${KR9_WIN64_PREFIX}" CACHE PATH "The MinGW libraries built from Debian's sources")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KR9_WIN64_PREFIX)

# Libraries, their headers and their CMake packages from the MinGW sysroot
# and the prefix only; the build machine's programs.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${KR9_WIN64_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${KR9_WIN64_PREFIX}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Every .exe and .vst3 carries the compiler's run-time libraries and
# winpthreads inside, so it needs no DLL beside it: only Windows' own.
set(kr9_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${kr9_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${kr9_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${kr9_static_runtime}")

# Debian's framework package is the build machine's; its modules are sources
# the cross compiler builds, and its build-time tool (juceaide) runs on the
# build machine. Only JUCE 7 builds with MinGW.
if(NOT DEFINED JUCE_DIR AND EXISTS /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5)
    set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "The framework's CMake package (the build machine's)")
endif()

# Windows programs run under Wine's 64-bit loader wherever CMake runs them
# (ctest, gtest's test discovery), through a script that gives the build a
# Wine prefix of its own.
find_program(KR9_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(KR9_WINESERVER wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(KR9_WINE64 AND KR9_WINESERVER)
    set(KR9_WINEPREFIX "${CMAKE_BINARY_DIR}/wine/prefix")
    configure_file("${CMAKE_CURRENT_LIST_DIR}/../../tools/win64/wine-run.sh.in" "${CMAKE_BINARY_DIR}/wine/run" @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine/run")
endif()
