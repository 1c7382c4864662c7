#!/usr/bin/env bash
# Builds the audio file fuzzer with clang in build-fuzz-audio/ (only it and
# what it links) and runs it for the given seconds (default 60) from the
# seeds of every format kr9 reads. Exits non-zero when it finds a fault; the
# input is left in build-fuzz-audio/ for replay.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
dir="${KR9_FUZZ_DIR:-build-fuzz-audio}"

lock=()
if command -v flock >/dev/null; then
    lock=(flock /tmp/kr9-build.lock)
fi

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# This build carries debug information, for which ccache also hashes the
# working directory unless told not to: a clone in another folder (as CI's
# is) would compile everything again.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
start=$(date +%s)
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKR9_BUILD_FUZZER=ON -DKR9_BUILD_TESTS=OFF -DKR9_BUILD_BENCHMARKS=OFF \
    -DKR9_SANITIZE=address,undefined,fuzzer-no-link >/dev/null
"${lock[@]}" cmake --build "$dir" --target kr9_audio_file_fuzzer
echo "audio fuzzer build: $(($(date +%s) - start)) s"

mkdir -p "$dir/audio-corpus"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
log="$dir/audio-fuzz.log"
status=0
"$dir/tools/fuzz/kr9_audio_file_fuzzer" -dict=tools/fuzz/audio.dict -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$dir/" \
    "$dir/audio-corpus" tools/fuzz/audio-seeds >"$log" 2>&1 || status=$?
# The report of a fault, or the closing statistics; not the progress lines.
grep -v '^#[0-9]' "$log" | tail -n 60
exit "$status"
