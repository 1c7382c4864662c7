#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the engine,
# processor and stress tests under AddressSanitizer and
# UndefinedBehaviorSanitizer (a build of its own; KR9_SKIP_SANITIZERS=1 leaves
# that pass out for a quicker local run), then the whole suite on the release
# build through ctest, whose summary closes the output.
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

ctest --test-dir build --output-on-failure --timeout 900 -j 2
