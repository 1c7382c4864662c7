#!/usr/bin/env bash
# Cross-builds the pedal for 64-bit Windows into build-win64/ with Debian's
# MinGW-w64 toolchain and runs its tests under Wine, in a Wine prefix of the
# build's own: the engine's unit tests against the literal model, the stress
# group, the saved-state fixtures (the processor's, and the CLAP form
# through the project's CLAP host), and kr9.exe rendering through the
# Windows VST3 and CLAP builds bit-exact with the literal model
# (tests/CMakeLists.txt says which groups), and the app's window on a
# private X server beside the Linux snapshot tool's picture (the Linux
# build's window test looks at it: it is built into build/ first). Then the
# installer: made with an older-looking one, installed over it and over
# itself in a fresh prefix, kr9.exe rendering through the installed VST3 and
# CLAP bit-exact with the literal model, and uninstalled leaving nothing. The
# benchmarks are built too, to keep them building. Fails if the compiler
# warned about any of the project's own files. Windows is built with Debian 12's
# JUCE 7; on a machine with only JUCE 8 (Debian 13) it says so in one line
# and leaves Windows out.
#   tools/win64-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/win64/cross-setup.sh
if [ "$(dpkg --print-architecture)" != amd64 ]; then
  echo "win64: the Windows cross build runs on amd64 machines; this one is $(dpkg --print-architecture)"
  exit 1
fi
kr9_win64_framework || exit 0
bash tools/install-deps.sh --win64
kr9_win64_require
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
build=build-win64
start=$(date +%s)
# The Linux side of the app's window test: its program and the snapshot tool.
if ! bash tools/build.sh --target kr9_standalone_tests >/dev/null; then
  echo "win64: the Linux build of the app's window test failed (bash tools/build.sh --target kr9_standalone_tests)"
  exit 1
fi
native_built=$(date +%s)
echo "Linux build of the app's window test: $((native_built - start)) s"
kr9_win64_configure "$build" -DKR9_NATIVE_BUILD="$PWD/build"
configured=$(date +%s)
echo "win64 libraries from Debian's sources and configure: $((configured - native_built)) s"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake --build "$build" >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "win64: the cross build failed"
  exit 1
fi
own_warnings=$(grep -E '^('"$PWD"'/|(\.\./)*)(Source|tools|tests|benchmarks)/[^:]+:[0-9]+:[0-9]+: warning:' "$log" | sort -u || true)
if [ -n "$own_warnings" ]; then
  echo "$own_warnings"
  echo "win64: the compiler warned about the project's own files"
  exit 1
fi
built=$(date +%s)
echo "win64 cross build: $((built - configured)) s"

status=0
ctest --test-dir "$build" --output-on-failure --timeout 900 -j 4 || status=1
tested=$(date +%s)
echo "win64 tests under Wine: $((tested - built)) s"

# An older-looking installer for this one to replace, then this one (whose
# stage and zip are then the ones left in the build).
older=$(bash tools/win64/make-installer.sh "$build" 0.9.0 2>"$log") || { cat "$log"; echo "win64: making the older installer failed"; exit 1; }
installer=$(bash tools/win64/make-installer.sh "$build" 2>"$log") || { cat "$log"; echo "win64: making the installer failed"; exit 1; }
made=$(date +%s)
echo "win64 installers: $((made - tested)) s"
# The installed kr9.exe through the installed plug-ins, by their Windows paths
# with spaces, in both slash styles, against the literal model.
bash tests/package/check-win64-installer.sh "$installer" "$older" \
  bash tests/formats/check-renders.sh /usr/lib/wine/wine64 'C:\Program Files\Quelmar Pedals\KR-9 Reverb\kr9.exe' \
    "$build/tests/kr9_literal_render_check.exe" \
    'C:/Program Files/Common Files/VST3/KR-9 Reverb.vst3' 'C:/Program Files/Common Files/CLAP/KR-9 Reverb.clap' || status=1
echo "win64 installer under Wine: $(($(date +%s) - made)) s"
exit $status
