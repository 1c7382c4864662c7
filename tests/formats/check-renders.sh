#!/usr/bin/env bash
# kr9 renders through each built plug-in exactly what the literal model makes
# of the same input, over a table of settings: quiet and past the clipper's
# knee, long and odd blocks (the vector groups and the per-sample remainders),
# at 44.1, 48 and 96 kHz.
# For builds whose programs run through an emulator, which RUN names for kr9
# and LITERAL-RUN for the literal model's check (either may be empty: the
# program runs as it is, e.g. the build machine's own literal model). An
# empty PLUGIN is the copy kr9 finds itself where plug-ins are installed.
#   check-renders.sh "RUN" KR9 "LITERAL-RUN" LITERAL-CHECK PLUGIN...
set -uo pipefail
read -r -a run <<<"$1"
kr9=$2
read -r -a literal_run <<<"$3"
literal_check=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# kr9 and the framework look in HOME for bundles and settings; nothing there.
export HOME="$work/home"
mkdir -p "$HOME"

for rate in 44100 48000 96000; do
  "${run[@]}" "$kr9" demo "$work/dry-$rate.wav" --seconds 1 --rate "$rate" >/dev/null || { echo "FAIL: kr9 demo at $rate Hz"; exit 1; }
done

failures=0
#        name     decay tone level block rate
while read -r name decay tone level block rate; do
  dry="$work/dry-$rate.wav"
  for plugin in "$@"; do
    choice=(--plugin "$plugin")
    # Its name after the last slash of either kind (Windows paths have both).
    shown=${plugin##*[/\\]}
    if [ -z "$plugin" ]; then
      choice=()
      shown="the copy kr9 finds"
    fi
    out="$work/$name-$(echo "$shown" | tr ' ' '-').wav"
    if ! "${run[@]}" "$kr9" render "$dry" "$out" "${choice[@]}" --decay "$decay" --tone "$tone" \
         --level "$level" --block "$block" --tail 0.5 >/dev/null; then
      echo "FAIL ($name): kr9 could not render through $shown"
      failures=$((failures + 1))
    elif ! "${literal_run[@]}" "$literal_check" "$dry" "$out" "$decay" "$tone" "$level" >/dev/null; then
      echo "FAIL ($name): the render through $shown is not the literal model's"
      failures=$((failures + 1))
    else
      echo "$name at $rate Hz through $shown: bit-exact with the literal model"
    fi
  done
done <<TABLE
defaults  0.5  0.6  0.5  512  48000
hot       1    0.1  1    4096 44100
odd       0.83 0.27 0.71 333  96000
one-by-one 0.2 0.9  0.3  7    48000
TABLE
exit $((failures > 0))
