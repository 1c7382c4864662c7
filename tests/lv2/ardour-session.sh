#!/usr/bin/env bash
# Ardour's headless Lua session tool on its dummy audio backend (no sound card,
# no JACK): ardour-session.lua makes a session with both plug-ins, sets and
# automates their knobs, rolls and saves it, then a second run opens it again.
# Anything Ardour reports as an error or a warning fails the test, but for
# what concerns only Ardour's own parts: its synth for auditioning MIDI (not
# on LV2_PATH here), and Ardour 8 wiring its virtual keyboard to its click's
# output now and then as it starts.
#   ardour-session.sh ARDOUR-LUA LV2-FOLDER STEREO-URI MONO-URI
set -uo pipefail
ardour_lua=$1 folder=$2 stereo_uri=$3 mono_uri=$4
script="$(dirname "$0")/ardour-session.lua"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Ardour's configuration and plug-in lists go to a home of the test's own;
# LV2_PATH holds the built bundle and nothing else.
for phase in create reload; do
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache LV2_PATH=$folder \
    timeout 90 "$ardour_lua" "$script" "$phase" "$work/session" "$stereo_uri" "$mono_uri" >"$work/$phase.out" 2>&1
  status=$?
  cat "$work/$phase.out"
  [ $status -eq 0 ] || { echo "FAIL: Ardour's $phase run exited with $status"; exit 1; }
  grep -qx "$phase: every check held" "$work/$phase.out" || { echo "FAIL: Ardour's $phase run did not finish its checks"; exit 1; }
  if grep -E '\[ERROR\]|\[WARNING\]' "$work/$phase.out" |
       grep -vE 'midi-audition|Midi Audition|wrong port-type trying to connect :x-virtual-keyboard and :Click/' | grep -q .; then
    echo "FAIL: Ardour's $phase run reported the errors or warnings above"
    exit 1
  fi
done
echo "Ardour played both plug-ins' automation and kept their knobs across a reload"
