# What a cross build for arm64 needs on an amd64 machine, checked before it
# starts; sourced by the scripts that cross-build. Each missing piece is one
# line saying what to install, and a failure, never a skip:
#   kr9_arm64_require      the cross compiler, the emulator and the arm64
#                          libraries (tools/install-deps.sh --arm64 installs them)
#   kr9_arm64_binfmt       arm64 programs run here through the emulator (as
#                          root it registers the handler itself)
#   kr9_arm64_configure B  configures build dir B for arm64 (extra CMake
#                          arguments after it)

kr9_arm64_fail() {
    echo "arm64: $*" >&2
    return 1
}

kr9_arm64_require() {
    command -v aarch64-linux-gnu-g++ >/dev/null ||
        kr9_arm64_fail "no cross compiler: apt-get install crossbuild-essential-arm64 (or bash tools/install-deps.sh --arm64)" || return 1
    command -v qemu-aarch64-static >/dev/null ||
        kr9_arm64_fail "no emulator: apt-get install qemu-user-static (or bash tools/install-deps.sh --arm64)" || return 1
    dpkg-query -W -f='${Status}' libstdc++6:arm64 libfreetype-dev:arm64 libgtest-dev:arm64 2>/dev/null | grep -q "install ok installed" ||
        kr9_arm64_fail "no arm64 libraries: dpkg --add-architecture arm64, then bash tools/install-deps.sh --arm64" || return 1
}

# binfmt_misc hands arm64 ELF files to the emulator, so that programs the
# tests start (kr9 from a script, a plug-in's host) and chroots run as if native.
kr9_arm64_binfmt() {
    local handlers=/proc/sys/fs/binfmt_misc
    [ -e "$handlers/qemu-aarch64" ] && grep -q '^enabled' "$handlers/qemu-aarch64" && return 0
    [ "$(id -u)" -eq 0 ] ||
        kr9_arm64_fail "arm64 programs cannot run here: as root, mount binfmt_misc and register qemu-aarch64 (this script does it when run as root)" || return 1
    mountpoint -q "$handlers" || mount -t binfmt_misc binfmt_misc "$handlers" ||
        kr9_arm64_fail "cannot mount $handlers" || return 1
    [ -e "$handlers/qemu-aarch64" ] || cat /usr/lib/binfmt.d/qemu-aarch64.conf >"$handlers/register" ||
        kr9_arm64_fail "cannot register the arm64 handler from /usr/lib/binfmt.d/qemu-aarch64.conf" || return 1
    echo 1 >"$handlers/qemu-aarch64"
}

kr9_arm64_configure() {
    local build=$1
    shift
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKR9_BUILD_TESTS=ON -DKR9_BUILD_BENCHMARKS=ON \
        --toolchain "$PWD/cmake/toolchains/aarch64-linux-gnu.cmake" "$@" >/dev/null
}
