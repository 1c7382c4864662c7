#!/usr/bin/env bash
# Cross-builds the pedal for 64-bit Windows into build-win64/ with Debian's
# MinGW-w64 toolchain and runs its tests under Wine, in a Wine prefix of the
# build's own: the engine's unit tests against the literal model, the stress
# group, the saved-state fixtures (the processor's, and the CLAP form
# through the project's CLAP host), and kr9.exe rendering through the
# Windows VST3 and CLAP builds bit-exact with the literal model
# (tests/CMakeLists.txt says which groups). The benchmarks are built too, to
# keep them building. Fails if the compiler warned about any of the
# project's own files. Windows is built with Debian 12's
# JUCE 7; on a machine with only JUCE 8 (Debian 13) it says so in one line
# and leaves Windows out.
#   tools/win64-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/win64/cross-setup.sh
if [ "$(dpkg --print-architecture)" != amd64 ]; then
  echo "win64: the Windows cross build runs on amd64 machines; this one is $(dpkg --print-architecture)"
  exit 1
fi
kr9_win64_framework || exit 0
bash tools/install-deps.sh --win64
kr9_win64_require
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
build=build-win64
start=$(date +%s)
kr9_win64_configure "$build"
configured=$(date +%s)
echo "win64 libraries from Debian's sources and configure: $((configured - start)) s"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake --build "$build" >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "win64: the cross build failed"
  exit 1
fi
own_warnings=$(grep -E '^('"$PWD"'/|(\.\./)*)(Source|tools|tests|benchmarks)/[^:]+:[0-9]+:[0-9]+: warning:' "$log" | sort -u || true)
if [ -n "$own_warnings" ]; then
  echo "$own_warnings"
  echo "win64: the compiler warned about the project's own files"
  exit 1
fi
built=$(date +%s)
echo "win64 cross build: $((built - configured)) s"

ctest --test-dir "$build" --output-on-failure --timeout 900 -j 4
echo "win64 tests under Wine: $(($(date +%s) - built)) s"
