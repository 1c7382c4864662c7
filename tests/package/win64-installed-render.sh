#!/usr/bin/env bash
# The installed kr9.exe renders through the installed VST3 and CLAP copies,
# and through the copy it finds itself, exactly what the literal model makes
# of the same input, as LITERAL-CHECK (a program of the build machine)
# computes it. For check-win64-installer.sh's render hook, which sets
# WINEPREFIX to the prefix holding the install.
#   win64-installed-render.sh LITERAL-CHECK
set -uo pipefail
literal_check=${1:?usage: win64-installed-render.sh LITERAL-CHECK}
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kr9='C:\Program Files\Quelmar Pedals\KR-9 Reverb\kr9.exe'

"$wine" "$kr9" demo "$work/dry.wav" --seconds 1 >/dev/null || { echo "FAIL: the installed kr9.exe could not write its demo clip"; exit 1; }

failures=0
for plugin in 'C:\Program Files\Common Files\VST3\KR-9 Reverb.vst3' 'C:\Program Files\Common Files\CLAP\KR-9 Reverb.clap' ''; do
  out="$work/wet.wav"
  rm -f "$out"
  choice=(--plugin "$plugin")
  [ -n "$plugin" ] || choice=()
  if ! "$wine" "$kr9" render "$work/dry.wav" "$out" "${choice[@]}" --decay 0.83 --tone 0.27 --level 0.71 --block 333 --tail 0.5 >/dev/null; then
    echo "FAIL: the installed kr9.exe could not render through ${plugin:-the copy it finds}"
    failures=$((failures + 1))
  elif ! "$literal_check" "$work/dry.wav" "$out" 0.83 0.27 0.71 >/dev/null; then
    echo "FAIL: the render through ${plugin:-the copy kr9.exe finds} is not the literal model's"
    failures=$((failures + 1))
  else
    echo "the installed kr9.exe through ${plugin:-the copy it finds}: bit-exact with the literal model"
  fi
done
exit $((failures > 0))
