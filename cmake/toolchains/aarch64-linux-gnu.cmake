# Cross-building for arm64 (AArch64) on a Debian amd64 machine, with Debian's
# cross toolchain (crossbuild-essential-arm64) and the arm64 -dev packages
# installed through multiarch beside the amd64 ones:
#
#   cmake -S . -B build-arm64 -G Ninja --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
#
# (tools/arm64-check.sh sets it all up). Programs built for arm64 run through
# qemu-aarch64-static wherever CMake runs them (ctest, gtest's test
# discovery, build steps that run a built tool) as CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and their pkg-config files from the arm64 multiarch folders only;
# headers are shared with the build machine's in /usr/include.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(KR9_QEMU_AARCH64 qemu-aarch64-static)
if(KR9_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${KR9_QEMU_AARCH64}")
endif()

# Debian's framework package cannot be installed for both architectures at
# once; the build machine's serves, since its modules are sources the cross
# compiler builds, and its build-time tool (juceaide) runs on the build machine.
if(NOT DEFINED JUCE_DIR)
    file(GLOB kr9_build_machine_juce LIST_DIRECTORIES TRUE "/usr/lib/x86_64-linux-gnu/cmake/JUCE-*")
    if(kr9_build_machine_juce)
        list(GET kr9_build_machine_juce 0 JUCE_DIR)
        set(JUCE_DIR "${JUCE_DIR}" CACHE PATH "The framework's CMake package (the build machine's)")
    endif()
endif()
