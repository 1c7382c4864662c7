#!/usr/bin/env bash
# Runs a command against a private, throw-away X server.
#   tools/with-xvfb.sh <command> [args...]
# Exits with the command's status, or 77 when no X server can be started.
# KR9_XVFB_SCREEN sets the screen (default 1280x1024x24), e.g. a HiDPI
# desktop's pixels for a window drawn at twice the scale.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 <command> [args...]" >&2
  exit 2
fi

for tool in Xvfb xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with-xvfb: $tool not installed (tools/install-deps.sh installs it)" >&2
    exit 77
  fi
done

workdir=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Displays from :90 up, never :0: with no DISPLAY set the framework falls back
# to :0, and a headless program running beside this one must not find (and
# then lose) this short-lived server there. A number that is taken, or taken
# by a parallel run in the meantime, just moves on to the next. -noreset keeps
# the atoms created below alive when their client disconnects.
display=""
for candidate in $(seq 90 189); do
  [ -e "/tmp/.X${candidate}-lock" ] && continue
  rm -f "$workdir/display"
  mkfifo "$workdir/display"
  Xvfb ":$candidate" -displayfd 3 -noreset -nolisten tcp -screen 0 "${KR9_XVFB_SCREEN:-1280x1024x24}" \
    3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  if read -r -t 30 display <"$workdir/display" && [ -n "$display" ]; then
    break
  fi
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  display=""
done

if [ -z "$display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$workdir/xvfb.log" >&2
  exit 77
fi
export DISPLAY=":$display"

# Without a window manager these atoms do not exist yet, and the framework's
# window code fails with BadAtom when it finds them missing (JUCE 8 reads the
# window state and frame extents too). Setting a root property named after
# each one (of type ATOM, holding its own name) interns it.
for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS _NET_WM_PING WM_STATE WM_CHANGE_STATE \
            _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_WINDOW_TYPE _NET_FRAME_EXTENTS; do
  if ! xprop -root -f "$atom" 32a -set "$atom" "$atom"; then
    echo "with-xvfb: could not create atom $atom on $DISPLAY" >&2
    exit 1
  fi
done

"$@"
