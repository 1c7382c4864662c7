#!/usr/bin/env bash
# kr9.exe as installed renders through the installed VST3 and the installed
# CLAP exactly what the literal model makes of the same input, over a short
# table of settings. Everything goes by its Windows path, spaces and
# backslashes as a player types them (C:\Program Files\...); the renders are
# written to a folder with a space in its name. Run by check-win64-installer.sh
# with WINEPREFIX set to the prefix holding the install.
#   check-win64-installed-renders.sh LITERAL-CHECK.exe
set -uo pipefail
literal_check=${1:?usage: check-win64-installed-renders.sh LITERAL-CHECK.exe}
wine=/usr/lib/wine/wine64
: "${WINEPREFIX:?WINEPREFIX names the prefix holding the install}"
kr9='C:\Program Files\Quelmar Pedals\KR-9 Reverb\kr9.exe'
plugins=('C:\Program Files\Common Files\VST3\KR-9 Reverb.vst3' 'C:\Program Files\Common Files\CLAP\KR-9 Reverb.clap')
work_unix="$WINEPREFIX/drive_c/KR-9 renders"
work='C:\KR-9 renders'
mkdir -p "$work_unix"

"$wine" "$kr9" demo "$work\\dry.wav" --seconds 1 >/dev/null || { echo "FAIL: the installed kr9.exe could not write its demo"; exit 1; }

failures=0
#        name     decay tone level block
while read -r name decay tone level block; do
  for plugin in "${plugins[@]}"; do
    format=${plugin##*.}
    out="$work\\$name through $format.wav"
    if ! "$wine" "$kr9" render "$work\\dry.wav" "$out" --plugin "$plugin" --decay "$decay" --tone "$tone" \
         --level "$level" --block "$block" --tail 0.5 >/dev/null; then
      echo "FAIL ($name): the installed kr9.exe could not render through the installed $format"
      failures=$((failures + 1))
    elif ! "$wine" "$literal_check" "$work\\dry.wav" "$out" "$decay" "$tone" "$level" >/dev/null; then
      echo "FAIL ($name): the render through the installed $format is not the literal model's"
      failures=$((failures + 1))
    else
      echo "$name through the installed $format: bit-exact with the literal model"
    fi
  done
done <<TABLE
defaults  0.5  0.6  0.5  512
odd       0.83 0.27 0.71 333
TABLE
rm -rf "$work_unix"
exit $((failures > 0))
