#!/usr/bin/env bash
# Cross-builds the pedal for arm64 into build-arm64/ with Debian's cross
# toolchain and runs its tests through the user-mode emulator: the engine's
# unit tests against the literal model, the stress and real-time groups, the
# saved-state fixtures, and kr9 rendering through the arm64 VST3 and CLAP
# builds bit-exact with the literal model (tests/CMakeLists.txt says which
# groups and why). Fails if the compiler warned about any of the project's
# own files. Then the arm64 package: its contents and lintian as the amd64
# one's, and, as root, apt installing it into clean arm64 Debian 12 and 13
# systems (run through the emulator), whose renders must be the literal
# model's as this machine's build computes it.
#   tools/arm64-check.sh [--no-package]
# Run by tools/test.sh on amd64 machines; needs root to register the
# emulator with binfmt_misc unless it is registered already.
set -euo pipefail
cd "$(dirname "$0")/.."
package=1
[ "${1:-}" = --no-package ] && package=0
bash tools/install-deps.sh --arm64
. tools/arm64/cross-setup.sh
. tools/cross/checked-build.sh
kr9_arm64_require
kr9_arm64_binfmt
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
build=build-arm64
start=$(date +%s)
kr9_arm64_configure "$build"

# Everything the arm64 build has: the formats, the app, the tools, the tests'
# programs, and the benchmarks (built to keep them building; emulated runs
# are no timings).
kr9_checked_build arm64 "$build" || exit 1
built=$(date +%s)
echo "arm64 cross build: $((built - start)) s"

ctest --test-dir "$build" --output-on-failure --timeout 900 -j 2
tested=$(date +%s)
echo "arm64 emulated tests: $((tested - built)) s"
[ "$package" = 1 ] || exit 0

deb=$(bash tools/package.sh --arch arm64 "$build")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
# The same files as the amd64 package.
expected=tests/package/expected-files.txt
more_expected=()
grep -q '^JUCE_DIR:PATH=.*/JUCE-8' "$build/CMakeCache.txt" && more_expected+=(tests/package/expected-files-juce8.txt)
failures=0
bash tests/package/check-contents.sh "$deb" "$version" arm64 "$expected" packaging/changelog "${more_expected[@]}" ||
  failures=$((failures + 1))
lintian --fail-on error,warning --display-info "$deb" || failures=$((failures + 1))

# The literal model as this machine computes it, from the native build.
cmake --build build --target kr9_literal_render_check >/dev/null
for suite in bookworm trixie; do
  status=0
  bash tests/package/check-install.sh "$deb" "$suite" build/tests/kr9_literal_render_check arm64 || status=$?
  case $status in
    0) ;;
    77) echo "arm64: the package's install checks need root; not run" ;;
    *) failures=$((failures + 1)) ;;
  esac
done
echo "arm64 package checks: $(($(date +%s) - tested)) s"
exit $((failures > 0))
