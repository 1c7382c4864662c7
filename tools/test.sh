#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the engine,
# processor and stress tests under AddressSanitizer and
# UndefinedBehaviorSanitizer (a build of its own; KR9_SKIP_SANITIZERS=1 leaves
# that pass out for a quicker local run), then the whole suite on the release
# build through ctest. Before ctest, a minute of fuzzing every reader of
# outside bytes, shared between the fuzz targets (tools/fuzz/run-fuzzers.sh;
# KR9_SKIP_FUZZ=1 leaves it out, KR9_FUZZ_SECONDS sets its length). On
# amd64 it then cross-builds the pedal for arm64 and runs its tests and
# package checks under emulation (tools/arm64-check.sh; KR9_SKIP_ARM64=1
# leaves that out), and on Debian 12 amd64 cross-builds it for Windows and
# runs its tests, renders and installer under Wine (tools/win64-check.sh;
# KR9_SKIP_WIN64=1 leaves that out).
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

# A minute of fuzzing, in a clang build of its own.
fuzz_fault=0
if [ "${KR9_SKIP_FUZZ:-0}" != 1 ]; then
  fuzz_start=$(date +%s)
  bash tools/fuzz/run-fuzzers.sh || fuzz_fault=1
  echo "fuzzing, build included: $(($(date +%s) - fuzz_start)) s"
fi

native_fault=0
ctest --test-dir build --output-on-failure --timeout 900 -j 2 || native_fault=1

arm64_fault=0
if [ "$(dpkg --print-architecture)" = amd64 ] && [ "${KR9_SKIP_ARM64:-0}" != 1 ]; then
  arm64_start=$(date +%s)
  bash tools/arm64-check.sh || arm64_fault=1
  echo "arm64 cross build, emulated tests and package checks: $(($(date +%s) - arm64_start)) s"
fi

# Windows, cross-built with MinGW and tested under Wine, on Debian 12 amd64
# (the script says in one line why it leaves Windows out elsewhere).
win64_fault=0
if [ "$(dpkg --print-architecture)" = amd64 ] && [ "${KR9_SKIP_WIN64:-0}" != 1 ]; then
  win64_start=$(date +%s)
  bash tools/win64-check.sh || win64_fault=1
  echo "Windows cross build, tests under Wine and installer: $(($(date +%s) - win64_start)) s"
fi

if [ "$fuzz_fault" != 0 ]; then
  echo "a fuzzer found a fault: see its report above"
fi
if [ "$arm64_fault" != 0 ]; then
  echo "the arm64 build or its tests failed: see tools/arm64-check.sh's report above"
fi
if [ "$win64_fault" != 0 ]; then
  echo "the Windows build or its tests under Wine failed: see tools/win64-check.sh's report above"
fi
exit $((native_fault || fuzz_fault || arm64_fault || win64_fault))
