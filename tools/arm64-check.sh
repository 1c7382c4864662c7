#!/usr/bin/env bash
# Cross-builds the pedal for arm64 into build-arm64/ with Debian's cross
# toolchain and runs its tests through the user-mode emulator: the engine's
# unit tests against the literal model, the stress and real-time groups, the
# saved-state fixtures, and kr9 rendering through the arm64 VST3 and CLAP
# builds bit-exact with the literal model (tests/CMakeLists.txt says which
# groups and why). Fails if the compiler warned about any of the project's
# own files.
#   tools/arm64-check.sh
# Run by tools/test.sh on amd64 machines; needs root to register the
# emulator with binfmt_misc unless it is registered already.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/arm64/cross-setup.sh
kr9_arm64_require
kr9_arm64_binfmt
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
build=build-arm64
start=$(date +%s)
kr9_arm64_configure "$build"

# Everything the arm64 build has: the formats, the app, the tools, the tests'
# programs, and the benchmarks (built to keep them building; emulated runs
# are no timings).
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake --build "$build" >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "arm64: the cross build failed"
  exit 1
fi
own_warnings=$(grep -E '^('"$PWD"'/|(\.\./)*)(Source|tools|tests|benchmarks)/[^:]+:[0-9]+:[0-9]+: warning:' "$log" | sort -u || true)
if [ -n "$own_warnings" ]; then
  echo "$own_warnings"
  echo "arm64: the compiler warned about the project's own files"
  exit 1
fi
built=$(date +%s)
echo "arm64 cross build: $((built - start)) s"

ctest --test-dir "$build" --output-on-failure --timeout 900 -j 2
echo "arm64 emulated tests: $(($(date +%s) - built)) s"
