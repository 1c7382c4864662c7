#!/usr/bin/env bash
# Configures and builds everything into build/ (Release). Extra arguments are
# passed to the build step, e.g. --target kr9.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build "$@"
