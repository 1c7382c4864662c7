#!/usr/bin/env bash
# The README's presets table is true: for each line of the factory presets'
# table, the README has the row with its values and the decay time and
# brightness measured on its impulse response through the built plug-in.
#   check-readme-figures.sh KR9 MEASURE-TOOL BUNDLE README PRESET-TABLE
set -uo pipefail
kr9=$1 measure=$2 bundle=$3 readme=$4 table=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

while IFS='|' read -r key name decay tone level; do
  key=$(echo $key) name=$(echo $name) decay=$(echo $decay) tone=$(echo $tone) level=$(echo $level)
  "$kr9" impulse "$work/ir.wav" --plugin "$bundle" --preset "$key" || { failures=$((failures + 1)); continue; }
  figures=$("$measure" "$work/ir.wav") || { failures=$((failures + 1)); continue; }
  [[ $figures =~ ^T60\ ([0-9.]+)\ s,\ brightness\ ([0-9]+)\ Hz$ ]] || { echo "FAIL: cannot read '$figures'"; failures=$((failures + 1)); continue; }
  row="| $name | $decay | $tone | $level | ${BASH_REMATCH[1]} s | ${BASH_REMATCH[2]} Hz |"
  grep -qxF "$row" "$readme" || { echo "FAIL: the README lacks the row: $row"; failures=$((failures + 1)); }
done < <(grep -v '^[[:space:]]*\(#\|$\)' "$table")

[ "$failures" = 0 ] && echo "README presets table: every row measured as it says"
exit $((failures != 0))
