# What the platform built for has, chosen here once: the rest of the build
# reads these and never asks which platform it is on.
#   KR9_PLATFORM        Posix or Windows: which file of a platform pair
#                       (NamePosix.cpp beside NameWindows.cpp) is built
#   KR9_PEDAL_FORMATS   the framework's plug-in formats built
#   KR9_BUILD_APP       the standalone app
#   KR9_BUILD_CLAP      the CLAP plug-in
#   KR9_BUILD_LV2       the LV2 plug-in
#   KR9_BUILD_PACKAGE   the install rules and the Debian package
#   KR9_BUILD_HOST_TOOLS  kr9, the snapshot tool and the hosting code under them
#   KR9_HOST_LV2        whether that hosting code (and so kr9) loads LV2 plug-ins
# Windows builds the engine, the VST3 and CLAP plug-ins, the app, kr9, the
# in-process tests and the benchmarks; its installer is made from the build
# by tools/win64/make-installer.sh rather than by the install rules, and LV2
# plug-ins are for Linux hosts: kr9.exe hosts none either.
if(WIN32)
    set(KR9_PLATFORM Windows)
    set(KR9_PEDAL_FORMATS VST3 Standalone)
    set(KR9_BUILD_APP ON)
    set(KR9_BUILD_CLAP ON)
    set(KR9_BUILD_LV2 OFF)
    set(KR9_BUILD_PACKAGE OFF)
    set(KR9_BUILD_HOST_TOOLS ON)
    set(KR9_HOST_LV2 OFF)
else()
    set(KR9_PLATFORM Posix)
    set(KR9_PEDAL_FORMATS VST3 Standalone)
    set(KR9_BUILD_APP ON)
    set(KR9_BUILD_CLAP ON)
    set(KR9_BUILD_LV2 ON)
    set(KR9_BUILD_PACKAGE ON)
    set(KR9_BUILD_HOST_TOOLS ON)
    set(KR9_HOST_LV2 ON)
endif()
