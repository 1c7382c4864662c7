#!/usr/bin/env bash
# jalv's console, as a pedalboard user drives the plug-in: knobs set by symbol
# on the command line (-c decay=0.8) and typed at its prompt (set tone 0.25),
# on a JACK server of the test's own (dummy driver, no sound card). jalv
# shows the plug-in's control ports with the values they hold. Its preset
# commands list the factory presets and apply one (Dark Wash, whose values
# come from the presets' table).
#   jalv-console.sh JALV JACKD LV2-FOLDER URI PRESET-TABLE
set -uo pipefail
jalv=$1 jackd=$2 folder=$3 uri=$4 table=$5
work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The same small set of server names the other JACK tests take, each held by
# its lock file while its server runs (JACK's registry has room for eight).
for slot in 0 1 2 3 4 5; do
  exec {lock}>"/tmp/kr9-jack-name-$slot.lock"
  if flock -n "$lock"; then
    name="kr9-test-$slot"
    "$jackd" --no-realtime --sync --timeout 1000 --name "$name" -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
      JACK_DEFAULT_SERVER=$name jack_lsp >/dev/null 2>&1 && break
      sleep 0.1
    done
    break
  fi
  exec {lock}>&-
done
[ -n "$server_pid" ] || { echo "FAIL: no free JACK server name"; exit 1; }

printf 'set tone 0.25\nlevel = 0.7\ncontrols\n' |
  JACK_DEFAULT_SERVER=$name LV2_PATH=$folder timeout 60 "$jalv" -c decay=0.8 "$uri" >"$work/jalv.out" 2>&1
status=$?
cat "$work/jalv.out"
[ $status -eq 0 ] || { echo "FAIL: jalv exited with $status"; cat "$work/jackd.log"; exit 1; }

# The last value jalv prints for each control is the one the closing
# listing shows. Where the prompts land depends on jalv's version (Debian 13's
# prints them all at the end), so they are stripped, not used as markers.
listing=$(sed -E 's/^(> )+//' "$work/jalv.out")
for expected in "decay = 0.800000" "tone = 0.250000" "level = 0.700000" "bypass = 0.000000" "enabled = 1.000000"; do
  symbol=${expected%% *}
  last=$(grep -E "^$symbol = " <<<"$listing" | tail -n 1)
  [ "$last" = "$expected" ] || { echo "FAIL: jalv's controls show '${last:-nothing}' for $symbol, not '$expected'"; exit 1; }
done
echo "jalv's console set decay, tone and level by symbol"

printf 'presets\npreset %s/presets/dark-wash\ncontrols\n' "$uri" |
  JACK_DEFAULT_SERVER=$name LV2_PATH=$folder timeout 60 "$jalv" "$uri" >"$work/jalv.out" 2>&1
status=$?
cat "$work/jalv.out"
[ $status -eq 0 ] || { echo "FAIL: jalv exited with $status"; cat "$work/jackd.log"; exit 1; }
listing=$(sed -E 's/^(> )+//' "$work/jalv.out")
while IFS='|' read -r key name _; do
  key=$(echo $key) name=$(echo $name)
  grep -qxF "$uri/presets/$key ($name)" <<<"$listing" || { echo "FAIL: jalv does not list the preset $name"; exit 1; }
done < <(grep -v '^[[:space:]]*\(#\|$\)' "$table")
IFS='|' read -r _ _ decay tone level < <(grep '^dark-wash ' "$table")
for expected in "decay = $(echo $decay)000" "tone = $(echo $tone)000" "level = $(echo $level)000" "bypass = 0.000000"; do
  symbol=${expected%% *}
  last=$(grep -E "^$symbol = " <<<"$listing" | tail -n 1)
  [ "$last" = "$expected" ] || { echo "FAIL: after the preset jalv shows '${last:-nothing}' for $symbol, not '$expected'"; exit 1; }
done
echo "jalv's console listed the factory presets and applied Dark Wash"
