#!/usr/bin/env bash
# Builds the engine, processor and stress tests, and the preset file's
# reader and writer, with sanitizers in a build directory of their own and
# runs them.
#   tools/sanitize.sh          AddressSanitizer + UndefinedBehaviorSanitizer, build-asan/
#   tools/sanitize.sh thread   ThreadSanitizer, build-tsan/ (the threaded tests only)
# The first run compiles the framework modules again (several minutes on two
# cores); later runs rebuild only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-address}"
case "$mode" in
    address)
        dir=build-asan
        sanitizers=address,undefined
        filter='*'
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
        ;;
    thread)
        dir=build-tsan
        sanitizers=thread
        # Everything with a second thread in it; the rest adds nothing under TSan.
        filter='Threaded*'
        export TSAN_OPTIONS="halt_on_error=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
        ;;
    *)
        echo "usage: $0 [address|thread]" >&2
        exit 2
        ;;
esac

# Build directories side by side (and clones elsewhere) share ccache's
# entries when paths are taken relative to the tree.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# This build carries debug information, for which ccache also hashes the
# working directory unless told not to: a clone in another folder (as CI's
# is) would compile everything again.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

# Shares the build lock with everyone else on the machine, when there is one.
lock=()
if command -v flock >/dev/null; then
    lock=(flock /tmp/kr9-build.lock)
fi

start=$(date +%s)
"${lock[@]}" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKR9_SANITIZE="$sanitizers" -DKR9_BUILD_BENCHMARKS=OFF >/dev/null
"${lock[@]}" cmake --build "$dir" --target kr9_unit_tests kr9_stress_tests kr9_preset_file_tests
built=$(date +%s)
echo "sanitizer build ($sanitizers): $((built - start)) s"

status=0
if [ "$mode" = address ]; then
    "$dir/tests/unit/kr9_unit_tests" || status=1
    "$dir/tests/presets/kr9_preset_file_tests" || status=1
fi
"$dir/tests/stress/kr9_stress_tests" --gtest_filter="$filter" || status=1
echo "sanitizer tests ($sanitizers): $(($(date +%s) - built)) s"
exit $status
