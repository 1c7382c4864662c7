#!/usr/bin/env bash
# Ardour's headless Lua session tool on its dummy audio backend (no sound card,
# no JACK): ardour-session.lua makes a session with both plug-ins, sets and
# automates their knobs, rolls and saves it, then a second run opens it again;
# a third, in a session of its own, picks the factory presets from Ardour's list.
# Anything Ardour reports as an error or a warning fails the test, but for
# what concerns only Ardour's own parts: its synth for auditioning MIDI (not
# on LV2_PATH here), and Ardour 8 wiring its virtual keyboard to its click's
# output now and then as it starts. Ardour 8 can also abort as it exits, after
# the session is closed and the plug-ins are gone: it cancels its threads,
# and one still reading its MIDI instrument files swallows the cancellation
# ("FATAL: exception not rethrown"), having logged the file it was reading as
# one it could not parse. A slow machine (an emulated arm64 one) shows it with
# no plug-in in the session at all. A run that ends so after all its checks
# held passes; any other abort fails.
#   ardour-session.sh ARDOUR-LUA LV2-FOLDER STEREO-URI MONO-URI PRESET-TABLE
set -uo pipefail
ardour_lua=$1 folder=$2 stereo_uri=$3 mono_uri=$4 preset_table=$5
script="$(dirname "$0")/ardour-session.lua"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Ardour's configuration and plug-in lists go to a home of the test's own;
# LV2_PATH holds the built bundle and nothing else.
for phase in create reload presets; do
  session=$work/session
  [ "$phase" = presets ] && session=$work/presets-session
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache LV2_PATH=$folder \
    timeout 90 "$ardour_lua" "$script" "$phase" "$session" "$stereo_uri" "$mono_uri" "$preset_table" >"$work/$phase.out" 2>&1
  status=$?
  cat "$work/$phase.out"
  allowed='midi-audition|Midi Audition|wrong port-type trying to connect :x-virtual-keyboard and :Click/'
  if [ $status -eq 134 ] && grep -qx "$phase: every check held" "$work/$phase.out" &&
       grep -qx 'FATAL: exception not rethrown' "$work/$phase.out"; then
    echo "(Ardour's $phase run aborted as it exited, after every check held: Ardour's own thread cancellation, not the plug-in's)"
    status=0
    allowed="$allowed|Error parsing MIDI patch file "
  fi
  [ $status -eq 0 ] || { echo "FAIL: Ardour's $phase run exited with $status"; exit 1; }
  grep -qx "$phase: every check held" "$work/$phase.out" || { echo "FAIL: Ardour's $phase run did not finish its checks"; exit 1; }
  if grep -E '\[ERROR\]|\[WARNING\]' "$work/$phase.out" | grep -vE "$allowed" | grep -q .; then
    echo "FAIL: Ardour's $phase run reported the errors or warnings above"
    exit 1
  fi
done
echo "Ardour played both plug-ins' automation, kept their knobs across a reload and applied their factory presets"
