# What a cross build for 64-bit Windows needs on an amd64 machine, checked
# before it starts; sourced by the scripts that cross-build. Each missing
# piece is one line saying what to install, and a failure, never a skip:
#   kr9_win64_framework    0 when the build machine has the framework's JUCE 7
#                          (Debian 12), which alone builds with MinGW; else
#                          says so in one line and returns 1 (Debian 13 has
#                          JUCE 8, which dropped MinGW)
#   kr9_win64_require      the MinGW toolchain, Wine and zlib for MinGW
#                          (tools/install-deps.sh --win64 installs them)
#   kr9_win64_configure B  builds the libraries from Debian's sources into
#                          build dir B and configures B for Windows (extra
#                          CMake arguments after it)

kr9_win64_fail() {
  echo "win64: $*" >&2
  return 1
}

kr9_win64_juce_dir() {
  find /usr/lib/x86_64-linux-gnu/cmake -maxdepth 1 -type d -name 'JUCE-7.*' 2>/dev/null | sort -V | tail -n 1
}

kr9_win64_framework() {
  [ -n "$(kr9_win64_juce_dir)" ] && return 0
  echo "win64: the Windows build needs Debian 12's JUCE 7 (JUCE 8 builds no MinGW); left out on this machine"
  return 1
}

kr9_win64_require() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
    kr9_win64_fail "no MinGW-w64 compiler: apt-get install g++-mingw-w64-x86-64-posix (or bash tools/install-deps.sh --win64)" || return 1
  [ -x /usr/lib/wine/wine64 ] && [ -x /usr/lib/wine/wineserver ] ||
    kr9_win64_fail "no 64-bit Wine: apt-get install wine wine64 (or bash tools/install-deps.sh --win64)" || return 1
  [ -f /usr/x86_64-w64-mingw32/lib/libz.a ] ||
    kr9_win64_fail "no zlib for MinGW: apt-get install libz-mingw-w64-dev (or bash tools/install-deps.sh --win64)" || return 1
  command -v dpkg-source >/dev/null ||
    kr9_win64_fail "no dpkg-source to unpack Debian's sources: apt-get install dpkg-dev" || return 1
}

kr9_win64_configure() {
  local build=$1
  shift
  bash tools/win64/cross-deps.sh "$build" || return 1
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKR9_BUILD_TESTS=ON -DKR9_BUILD_BENCHMARKS=ON \
    --toolchain "$PWD/cmake/toolchains/x86_64-w64-mingw32.cmake" -DJUCE_DIR="$(kr9_win64_juce_dir)" "$@" >/dev/null
}
