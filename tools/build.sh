#!/usr/bin/env bash
# Configures and builds everything into build/ (Release). Extra arguments are
# passed to the build step, e.g. --target kr9.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# Build directories side by side share ccache's entries when paths are taken
# relative to the tree.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build "$@"
