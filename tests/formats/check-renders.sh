#!/usr/bin/env bash
# kr9 renders through each built plug-in exactly what the literal model makes
# of the same input, over a table of settings: quiet and past the clipper's
# knee, long and odd blocks (the vector groups and the per-sample remainders).
# For builds whose programs run through an emulator, which RUN names (it may
# be empty: the programs run as they are).
#   check-renders.sh "RUN" KR9 LITERAL-CHECK PLUGIN...
set -uo pipefail
read -r -a run <<<"$1"
kr9=$2 literal_check=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# kr9 and the framework look in HOME for bundles and settings; nothing there.
export HOME="$work/home"
mkdir -p "$HOME"

"${run[@]}" "$kr9" demo "$work/dry.wav" --seconds 1 >/dev/null || { echo "FAIL: kr9 demo"; exit 1; }

failures=0
#        name     decay tone level block
while read -r name decay tone level block; do
  for plugin in "$@"; do
    out="$work/$name-$(basename "$plugin" | tr ' ' '-').wav"
    if ! "${run[@]}" "$kr9" render "$work/dry.wav" "$out" --plugin "$plugin" --decay "$decay" --tone "$tone" \
         --level "$level" --block "$block" --tail 0.5 >/dev/null; then
      echo "FAIL ($name): kr9 could not render through $plugin"
      failures=$((failures + 1))
    elif ! "${run[@]}" "$literal_check" "$work/dry.wav" "$out" "$decay" "$tone" "$level" >/dev/null; then
      echo "FAIL ($name): the render through $plugin is not the literal model's"
      failures=$((failures + 1))
    else
      echo "$name through $(basename "$plugin"): bit-exact with the literal model"
    fi
  done
done <<TABLE
defaults  0.5  0.6  0.5  512
hot       1    0.1  1    4096
odd       0.83 0.27 0.71 333
one-by-one 0.2 0.9  0.3  7
TABLE
exit $((failures > 0))
