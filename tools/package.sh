#!/usr/bin/env bash
# Builds the Debian package kr9-reverb_<version>_amd64.deb: configures the
# build directory (build/, or the one given), builds what the package holds,
# has CPack make it, and prints its path (the only thing on stdout; the
# build's progress goes to stderr).
#   tools/package.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash tools/install-deps.sh >&2
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target kr9_package_files >&2
out="$build/package"
rm -f "$out"/kr9-reverb_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/kr9-reverb_*_amd64.deb)
echo "$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
