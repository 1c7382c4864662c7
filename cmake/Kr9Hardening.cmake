# Debian's hardening for everything built here, as dpkg-buildflags gives it
# with hardening=+all: fortified libc calls, stack protector and stack clash
# protection, control-flow protection (x86-64's CET, AArch64's pointer
# authentication and branch targets), format checks, position-independent
# executables, and relocations resolved at load time and made read-only.
# None of it touches floating point, so the sound keeps its bits.
# Sanitizer builds go without: the fortified calls bypass their interceptors.
if(NOT KR9_SANITIZE)
    add_compile_options(-fstack-protector-strong -fstack-clash-protection
                        -Wformat -Werror=format-security)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
        add_compile_options(-mbranch-protection=standard)
    else()
        add_compile_options(-fcf-protection)
    endif()
    # The fortified calls need the optimiser; a Debug build has none.
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
