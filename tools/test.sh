#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
bash tools/build.sh
built=$(date +%s)
echo "build: $((built - start)) s"
ctest --test-dir build --output-on-failure --timeout 900 -j 2
echo "tests: $(($(date +%s) - built)) s"
