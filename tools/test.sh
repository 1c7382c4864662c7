#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the engine,
# processor and stress tests under AddressSanitizer and
# UndefinedBehaviorSanitizer (a build of its own; KR9_SKIP_SANITIZERS=1 leaves
# that pass out for a quicker local run), then the whole suite on the release
# build through ctest, whose summary closes the output. Before ctest, a minute
# of fuzzing the audio file path (KR9_SKIP_FUZZ=1 leaves it out,
# KR9_FUZZ_SECONDS sets its length).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
bash tools/build.sh
built=$(date +%s)
echo "build: $((built - start)) s"

if [ "${KR9_SKIP_SANITIZERS:-0}" != 1 ]; then
  bash tools/sanitize.sh address
  echo "sanitizer pass, build included: $(($(date +%s) - built)) s"
fi

# A minute of fuzzing kr9's audio file path, in a clang build of its own.
fuzz_fault=0
if [ "${KR9_SKIP_FUZZ:-0}" != 1 ]; then
  fuzz_start=$(date +%s)
  bash tools/fuzz/run-audio-fuzzer.sh "${KR9_FUZZ_SECONDS:-60}" || fuzz_fault=1
  echo "audio file fuzzing, build included: $(($(date +%s) - fuzz_start)) s"
fi

ctest --test-dir build --output-on-failure --timeout 900 -j 2

if [ "$fuzz_fault" != 0 ]; then
  echo "the audio file fuzzer found a fault: see its report above"
  exit 1
fi
