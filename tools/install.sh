#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the kr9 host, installs the
# bundles and the CLAP file where VST3, LV2 and CLAP hosts look for them, shows what a host sees of
# the plug-in, renders a short demo through it, builds the Debian package and
# says how to start the standalone app and install it.
#
# One copy of the plug-in is installed at a time, so that hosts load the one
# installed last:
#   - by default, for this user: ~/.vst3, ~/.lv2 and ~/.clap (the factory
#     presets' VST3 files in ~/.vst3/presets/Quelmar Pedals/KR-9 Reverb);
#   - when the kr9-reverb package is installed, the package instead: the new
#     package is installed over it (as root, or through sudo), and a copy in
#     this user's folders, which hosts would load before it, is removed.
#   tools/install.sh --remove-user-copy
# only removes this user's copy (do that before installing the package).
set -euo pipefail
cd "$(dirname "$0")/.."

user_bundles=("$HOME/.vst3/KR-9 Reverb.vst3" "$HOME/.lv2/KR-9 Reverb.lv2" "$HOME/.clap/KR-9 Reverb.clap")
lv2_uri="https://quelmar-pedals.com/plugins/kr9-reverb"
clap_id="com.quelmar-pedals.kr9-reverb"
# Where VST3 hosts look for this plug-in's presets, and the factory presets'
# files as the build made them.
user_presets="$HOME/.vst3/presets/Quelmar Pedals/KR-9 Reverb"
built_presets="build/vst3-presets/Quelmar Pedals/KR-9 Reverb"

# Whether the bundle is this plug-in's (and not something else of that name).
is_ours() { # <bundle>
  case "$1" in
    *.lv2) grep -qsF "<$lv2_uri>" "$1/manifest.ttl" ;;
    *.vst3) compgen -G "$1/Contents/*/KR-9 Reverb.so" >/dev/null ;;
    *.clap) [ -f "$1" ] && grep -qsaF "$clap_id" "$1" ;;
  esac
}

remove_user_copy() {
  local bundle
  for bundle in "${user_bundles[@]}"; do
    [ -e "$bundle" ] || [ -L "$bundle" ] || continue
    if is_ours "$bundle"; then
      rm -rf "$bundle"
      echo "Removed: $bundle"
    else
      echo "Left alone (not this plug-in): $bundle"
    fi
  done
  # The factory presets go with the copy; a preset of the user's own, or a
  # factory one changed, stays.
  local preset removed=""
  for preset in "$built_presets"/*.vstpreset; do
    [ -f "$preset" ] || continue
    if cmp -s "$preset" "$user_presets/$(basename "$preset")"; then
      rm -f "$user_presets/$(basename "$preset")"
      removed=yes
    fi
  done
  if [ -n "$removed" ]; then
    rmdir -p "$user_presets" 2>/dev/null || true
    echo "Removed: the factory presets in $user_presets"
  fi
}

case "${1:-}" in
  "") ;;
  --remove-user-copy)
    remove_user_copy
    exit 0 ;;
  *)
    echo "usage: bash tools/install.sh [--remove-user-copy]" >&2
    exit 2 ;;
esac

package_installed() {
  [ "$(dpkg-query -W -f='${Status}' kr9-reverb 2>/dev/null || true)" = "install ok installed" ]
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    return 1
  fi
}

bash tools/build.sh --target KR9Reverb_VST3 KR9Reverb_LV2 KR9Reverb_CLAP kr9

deb=""
if package_installed; then
  echo "The kr9-reverb package is installed: installing the new one over it."
  deb=$(bash tools/package.sh build)
  if ! as_root apt-get install -y --reinstall --allow-downgrades "$deb"; then
    echo "Could not install $deb (it needs root, or sudo)." >&2
    echo "Install it as root with:  apt install $deb" >&2
    exit 1
  fi
  echo "Installed: /usr/lib/vst3/KR-9 Reverb.vst3, /usr/lib/lv2/KR-9 Reverb.lv2, /usr/lib/clap/KR-9 Reverb.clap"
  remove_user_copy
else
  install_bundle() { # <format folder> <bundle> <destination>
    mkdir -p "$3"
    rm -rf "${3:?}/$2"
    cp -r "build/KR9Reverb_artefacts/Release/$1/$2" "$3/"
    echo "Installed: $3/$2"
  }
  install_bundle VST3 "KR-9 Reverb.vst3" ~/.vst3
  install_bundle LV2 "KR-9 Reverb.lv2" ~/.lv2
  install_bundle CLAP "KR-9 Reverb.clap" ~/.clap
  mkdir -p "$user_presets"
  cp "$built_presets"/*.vstpreset "$user_presets/"
  echo "Installed: the factory presets in $user_presets"
fi
echo

kr9=build/tools/kr9/kr9
"$kr9" info

mkdir -p demo
"$kr9" demo demo/dry.wav
"$kr9" render demo/dry.wav demo/wet.wav
"$kr9" impulse demo/impulse.wav --plot demo/impulse.png
echo
echo "Demo: $PWD/demo/dry.wav (dry), $PWD/demo/wet.wav (through the pedal),"
echo "      $PWD/demo/impulse.wav and $PWD/demo/impulse.png (impulse response and its plot)"

echo
echo "Standalone app: \"$PWD/build/KR9Reverb_artefacts/Release/Standalone/KR-9 Reverb\""
if [ -n "$deb" ]; then
  echo "  or, from the package, kr9-reverb (or KR-9 Reverb in the desktop's menu);"
  echo "  DAWs find the plug-in in /usr/lib/vst3, /usr/lib/lv2 and /usr/lib/clap, and 'man kr9' documents kr9."
  exit 0
fi

echo
echo "Building the Debian package..."
deb=$(bash tools/package.sh build)
echo
echo "Debian package: $deb"
sudo="sudo "; [ "$(id -u)" -ne 0 ] || sudo=""
echo "  to install it for all users instead of the copy in your home folders (which hosts"
echo "  would load before it), remove that copy first:"
echo "    bash tools/install.sh --remove-user-copy && ${sudo}apt install $deb"
echo "  then start the app as kr9-reverb (or KR-9 Reverb in the desktop's menu);"
echo "  DAWs find the plug-in in /usr/lib/vst3, /usr/lib/lv2 and /usr/lib/clap, and 'man kr9' documents kr9."
