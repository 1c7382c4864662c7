# Debian's hardening for everything built here, as dpkg-buildflags gives it
# with hardening=+all: fortified libc calls, stack protector and stack clash
# protection, control-flow protection (x86-64's CET, AArch64's pointer
# authentication and branch targets), format checks, position-independent
# executables, and relocations resolved at load time and made read-only.
# None of it touches floating point, so the sound keeps its bits.
# Sanitizer builds go without: the fortified calls bypass their interceptors.
# On Windows the same compiler flags apply (MinGW's fortified calls and stack
# guard live in libssp, which the link then names) but stack clash
# protection: Windows probes every large frame itself (__chkstk), and GCC 12
# fails on the flag with SEH unwinding. The loader's own protections take the
# place of the ELF ones: ASLR with high-entropy addresses and non-executable
# data.
if(NOT KR9_SANITIZE)
    set(kr9_stack_clash_protection -fstack-clash-protection)
    if(WIN32)
        set(kr9_stack_clash_protection)
    endif()
    add_compile_options(-fstack-protector-strong ${kr9_stack_clash_protection}
                        -Wformat -Werror=format-security)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
        add_compile_options(-mbranch-protection=standard)
    else()
        add_compile_options(-fcf-protection)
    endif()
    # The fortified calls need the optimiser; a Debug build has none.
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    if(WIN32)
        add_link_options(-fstack-protector-strong)
    endif()
endif()
if(WIN32)
    add_link_options(LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
else()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
