#!/usr/bin/env bash
# lv2info, lilv's own description of a plug-in, lists every factory preset
# of the presets' table under its name, and nothing else.
#   lv2info-presets.sh LV2INFO LV2-FOLDER URI PRESET-TABLE
set -uo pipefail
lv2info=$1 folder=$2 uri=$3 table=$4
out=$(LV2_PATH=$folder "$lv2info" "$uri") || { echo "FAIL: lv2info exited with $?"; exit 1; }
# The names under "Presets:" (the first may share its line), up to the
# blank line that ends the list.
listed=$(awk '/^\tPresets:/ { inside = 1; sub(/^\tPresets: */, ""); if ($0 != "") print; next }
              inside && /^[ \t]*$/ { exit }
              inside { sub(/^[ \t]+/, ""); print }' <<<"$out" | sort)
wanted=$(grep -v '^[[:space:]]*\(#\|$\)' "$table" | awk -F'|' '{ gsub(/^ +| +$/, "", $2); print $2 }' | sort)
if [ "$listed" != "$wanted" ]; then
  echo "FAIL: lv2info lists the presets"; echo "$listed"; echo "not"; echo "$wanted"
  exit 1
fi
echo "lv2info lists the $(wc -l <<<"$wanted") factory presets of $uri"
