#!/usr/bin/env bash
# Builds the Debian package kr9-reverb_<version>_<arch>.deb: configures the
# build directory, builds what the package holds, has CPack make it, and
# prints its path (the only thing on stdout; the build's progress goes to
# stderr).
#   tools/package.sh [--arch ARCH] [BUILD-DIR]
# ARCH is this machine's (the default; build/) or, on amd64, arm64: then the
# pedal is cross-built (build-arm64/, see tools/arm64-check.sh) and the build
# steps that run a built program (the icons, kr9's man page) run it through
# the emulator. On amd64, ARCH win64 cross-builds for 64-bit Windows instead
# (build-win64/, see tools/win64-check.sh) and makes the NSIS installer and
# the zip beside it; the installer's path is printed last.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(dpkg --print-architecture)
arch=$native
if [ "${1:-}" = --arch ]; then
  arch=${2:?--arch needs an architecture}
  shift 2
fi
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
if [ "$arch" = win64 ]; then
  if [ "$native" != amd64 ]; then
    echo "package: the Windows build is cross-built on amd64 machines; this one is $native" >&2
    exit 2
  fi
  build=${1:-build-win64}
  . tools/win64/cross-setup.sh
  kr9_win64_framework >&2 || exit 1
  bash tools/install-deps.sh --win64 >&2
  kr9_win64_require
  kr9_win64_configure "$build" >&2
  cmake --build "$build" --target KR9Reverb_VST3 KR9Reverb_CLAP KR9Reverb_Standalone kr9 >&2
  exec bash tools/win64/make-installer.sh "$build"
fi
if [ "$arch" = "$native" ]; then
  bash tools/install-deps.sh >&2
else
  bash tools/install-deps.sh --arm64 >&2
fi
if [ "$arch" = "$native" ]; then
  build=${1:-build}
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
elif [ "$arch" = arm64 ] && [ "$native" = amd64 ]; then
  build=${1:-build-arm64}
  . tools/arm64/cross-setup.sh
  kr9_arm64_require
  kr9_arm64_binfmt
  kr9_arm64_configure "$build"
else
  echo "package: builds for this machine's architecture ($native), or for arm64 or win64 on amd64; not for $arch" >&2
  exit 2
fi
cmake --build "$build" --target kr9_package_files >&2
out="$build/package"
rm -f "$out"/kr9-reverb_*.deb
# dpkg-shlibdeps looks for the libraries of the architecture built for.
DEB_HOST_ARCH=$arch cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/kr9-reverb_*_"$arch".deb)
echo "$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
