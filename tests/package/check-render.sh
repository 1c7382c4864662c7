#!/usr/bin/env bash
# Unpacked into a scratch root, the package's kr9 renders through each of the
# package's own bundles exactly what the build tree's kr9 renders through the
# build tree's VST3 bundle: same bits, so stripping and copying lost nothing
# and the installed bundles load from wherever they sit.
#   check-render.sh DEB BUILT-KR9 BUILT-VST3-BUNDLE PACKAGED-BUNDLE...
# (packaged bundles as paths under usr/lib, e.g. "vst3/KR-9 Reverb.vst3" or
# "clap/KR-9 Reverb.clap")
set -uo pipefail
deb=$1 built_kr9=$2 built_vst3=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# kr9 and the framework look in HOME for bundles and settings; nothing there.
export HOME="$work/home"
mkdir -p "$HOME"

dpkg -x "$deb" "$work/root" || exit 1
kr9="$work/root/usr/bin/kr9"
# A set tail: an LV2 host learns no tail length from the plug-in, so 'auto'
# would end the LV2 render at the input's end.
settings=(--decay 0.83 --tone 0.27 --level 0.71 --block 333 --tail 1.5)

"$built_kr9" demo "$work/dry.wav" --seconds 2 >/dev/null || exit 1
"$built_kr9" render "$work/dry.wav" "$work/built.wav" --plugin "$built_vst3" "${settings[@]}" >/dev/null || exit 1

failures=0
for bundle in "$@"; do
  out="$work/$(basename "$bundle").wav"
  if ! "$kr9" render "$work/dry.wav" "$out" --plugin "$work/root/usr/lib/$bundle" "${settings[@]}" >/dev/null; then
    echo "FAIL: the packaged kr9 could not render through the packaged $bundle"
    failures=$((failures + 1))
  elif ! cmp "$work/built.wav" "$out"; then
    echo "FAIL: the packaged $bundle renders other bits than the build tree's VST3"
    failures=$((failures + 1))
  else
    echo "packaged kr9 through packaged $bundle: bit-exact with the build tree ($(stat -c %s "$out") bytes)"
  fi
done
exit $((failures > 0))
