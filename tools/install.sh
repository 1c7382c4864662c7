#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the kr9 host, installs the
# bundles where VST3 and LV2 hosts look for them (~/.vst3, ~/.lv2), shows what
# a host sees of the plug-in, renders a short demo through it, builds the
# Debian package and says how to start the standalone app and install it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/build.sh --target KR9Reverb_VST3 KR9Reverb_LV2 kr9

install_bundle() { # <format folder> <bundle> <destination>
  mkdir -p "$3"
  rm -rf "${3:?}/$2"
  cp -r "build/KR9Reverb_artefacts/Release/$1/$2" "$3/"
  echo "Installed: $3/$2"
}
install_bundle VST3 "KR-9 Reverb.vst3" ~/.vst3
install_bundle LV2 "KR-9 Reverb.lv2" ~/.lv2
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
echo "Building the Debian package..."
deb=$(bash tools/package.sh build)
echo
echo "Standalone app: \"$PWD/build/KR9Reverb_artefacts/Release/Standalone/KR-9 Reverb\""
echo "Debian package: $deb"
sudo="sudo "; [ "$(id -u)" -ne 0 ] || sudo=""
echo "  install it with:  ${sudo}apt install $deb"
echo "  then start the app as kr9-reverb (or KR-9 Reverb in the desktop's menu);"
echo "  DAWs find the plug-in in /usr/lib/vst3 and /usr/lib/lv2, and 'man kr9' documents kr9."
