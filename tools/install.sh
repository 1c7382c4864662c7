#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the kr9 host, installs the
# bundle where VST3 hosts look for it (~/.vst3), shows what a host sees of it,
# and renders a short demo through it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/build.sh --target KR9Reverb_VST3 kr9

bundle="KR-9 Reverb.vst3"
mkdir -p ~/.vst3
rm -rf ~/.vst3/"$bundle"
cp -r "build/KR9Reverb_artefacts/Release/VST3/$bundle" ~/.vst3/
echo "Installed: $HOME/.vst3/$bundle"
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
