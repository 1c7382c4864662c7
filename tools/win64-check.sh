#!/usr/bin/env bash
# Cross-builds the pedal for 64-bit Windows into build-win64/ with Debian's
# MinGW-w64 toolchain and runs its tests under Wine, in a Wine prefix of the
# build's own (tests/CMakeLists.txt says which groups: the engine against the
# literal model, stress, real-time, saved states, the hosted VST3 and CLAP
# groups, presets, kr9's command line), kr9.exe rendering through the Windows
# VST3 and CLAP builds bit-exact with the literal model, and what is checked
# against the Linux build (built into build/ first): the app's and the
# plug-in editors' windows on a private X server beside the Linux snapshot
# tool's picture, and kr9.exe's demo and impulse files byte for byte beside
# the Linux kr9's. Then the installer under Wine: over an older version and
# itself, renders through the installed copies, the uninstall leaving
# nothing. The benchmarks are built too, to keep them building. Fails if the
# compiler warned about any of the project's own files. Windows is built with
# Debian 12's JUCE 7; on a machine with only JUCE 8 (Debian 13) it says so in
# one line and leaves Windows out.
#   tools/win64-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/win64/cross-setup.sh
. tools/cross/checked-build.sh
if [ "$(dpkg --print-architecture)" != amd64 ]; then
  echo "win64: the Windows cross build runs on amd64 machines; this one is $(dpkg --print-architecture)"
  exit 1
fi
# The framework first: which one the machine has decides whether Windows is
# built at all.
bash tools/install-deps.sh
kr9_win64_framework || exit 0
bash tools/install-deps.sh --win64
kr9_win64_require
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
build=build-win64
start=$(date +%s)
# The Linux side of the checks against the Linux build: the app's window
# test with the snapshot tool, and kr9 with the VST3 and CLAP it loads.
native_targets=(--target kr9_standalone_tests --target kr9 --target KR9Reverb_VST3 --target KR9Reverb_CLAP)
if ! bash tools/build.sh "${native_targets[@]}" >/dev/null; then
  echo "win64: the Linux build the Windows build is checked against failed (bash tools/build.sh ${native_targets[*]})"
  exit 1
fi
native_built=$(date +%s)
echo "Linux build the Windows build is checked against: $((native_built - start)) s"
kr9_win64_configure "$build" -DKR9_NATIVE_BUILD="$PWD/build"
configured=$(date +%s)
echo "win64 libraries from Debian's sources and configure: $((configured - native_built)) s"

kr9_checked_build win64 "$build" || exit 1
built=$(date +%s)
echo "win64 cross build: $((built - configured)) s"

ctest --test-dir "$build" --output-on-failure --timeout 900 -j 4
tested=$(date +%s)
echo "win64 tests under Wine: $((tested - built)) s"

# kr9.exe's renders through the Windows VST3 and CLAP builds against the
# literal model as this machine's Linux build computes it.
bash tools/build.sh --target kr9_literal_render_check >/dev/null
bash tests/formats/check-renders.sh "$build/wine/run" "$build/tools/kr9/kr9.exe" "" build/tests/kr9_literal_render_check \
  "$build/KR9Reverb_artefacts/Release/VST3/KR-9 Reverb.vst3" "$build/KR9Reverb_artefacts/Release/CLAP/KR-9 Reverb.clap"
rendered=$(date +%s)
echo "win64 renders against the Linux build's literal model: $((rendered - tested)) s"

# The installer and the zip, and an older-looking installer of the same
# files; then the installer as a player meets it in a fresh Wine prefix,
# with the installed kr9.exe rendering through the installed copies by their
# paths with spaces, in both slash styles, and through the copy it finds.
installer=$(bash tools/win64/make-installer.sh "$build")
older=$(bash tools/win64/make-installer.sh "$build" 0.9.0)
bash tests/package/check-win64-installer.sh "$installer" "$older" \
  bash tests/formats/check-renders.sh /usr/lib/wine/wine64 'C:\Program Files\Quelmar Pedals\KR-9 Reverb\kr9.exe' "" \
    build/tests/kr9_literal_render_check \
    'C:\Program Files\Common Files\VST3\KR-9 Reverb.vst3' 'C:/Program Files/Common Files/CLAP/KR-9 Reverb.clap' ""
echo "win64 installer checks: $(($(date +%s) - rendered)) s"
