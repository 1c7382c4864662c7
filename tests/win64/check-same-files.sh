#!/usr/bin/env bash
# kr9.exe under Wine writes the same files as the Linux build's kr9, byte for
# byte, where a C library once had a say in them: the demo phrase (its pan
# gains and string periods) and impulse responses as long as the tail the
# plug-in reports, at decay steps where glibc's log10f is an ulp off the
# correctly rounded logarithm and the tail in samples came out one longer.
#   check-same-files.sh WINE_RUN KR9_EXE WINDOWS_VST3 WINDOWS_CLAP LINUX_KR9 LINUX_VST3 LINUX_CLAP
set -euo pipefail
wine_run=$1 kr9_exe=$2 windows_vst3=$3 windows_clap=$4 linux_kr9=$5 linux_vst3=$6 linux_clap=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | command | plug-in format (none, vst3 or clap) | further arguments
cases=(
  "demo-44100|demo|none|--rate 44100"
  "demo-48000|demo|none|--rate 48000"
  "demo-96000|demo|none|--rate 96000 --seconds 7.5"
  "impulse-vst3-0.175-44100|impulse|vst3|--decay 0.175 --rate 44100"
  "impulse-vst3-0.208-48000|impulse|vst3|--decay 0.208 --rate 48000"
  "impulse-clap-0.212-96000|impulse|clap|--decay 0.212 --rate 96000"
  "impulse-clap-0.856-44100|impulse|clap|--decay 0.856 --rate 44100 --block 1"
)
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name command format arguments <<<"$entry"
  linux_plugin=() windows_plugin=()
  case $format in
    vst3) linux_plugin=(--plugin "$linux_vst3") windows_plugin=(--plugin "$windows_vst3") ;;
    clap) linux_plugin=(--plugin "$linux_clap") windows_plugin=(--plugin "$windows_clap") ;;
  esac
  # shellcheck disable=SC2086 # the further arguments are words
  "$linux_kr9" "$command" "$work/$name-linux.wav" "${linux_plugin[@]}" $arguments >/dev/null
  # shellcheck disable=SC2086
  "$wine_run" "$kr9_exe" "$command" "$work/$name-windows.wav" "${windows_plugin[@]}" $arguments >/dev/null
  if cmp -s "$work/$name-linux.wav" "$work/$name-windows.wav"; then
    echo "same: $name ($(stat -c %s "$work/$name-linux.wav") bytes)"
  else
    echo "DIFFERENT: $name: Linux $(stat -c %s "$work/$name-linux.wav") bytes, Windows $(stat -c %s "$work/$name-windows.wav") bytes"
    failed=1
  fi
done
exit "$failed"
