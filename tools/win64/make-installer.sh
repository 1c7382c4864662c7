#!/usr/bin/env bash
# Makes the Windows installer and zip from a Windows build directory: stages
# what a player installs (the VST3 bundle, the CLAP plug-in, the app, kr9.exe,
# the licence and the factory presets, in folders named for where they go),
# has makensis build the installer from packaging/windows/kr9-reverb.nsi and
# zips the same folders for those who copy plug-ins by hand. Prints the
# installer's path last (the only line on stdout).
#   tools/win64/make-installer.sh BUILD-DIR [VERSION]
# VERSION (default: the build's) names and stamps the installer; the tests make
# an older-looking one with it.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:?usage: make-installer.sh BUILD-DIR [VERSION]}" && pwd)
version=${2:-$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")}
if ! command -v makensis >/dev/null; then
    echo "make-installer: makensis is missing: install Debian's nsis" >&2
    exit 1
fi

artefacts="$build/KR9Reverb_artefacts/Release"
product="KR-9 Reverb"
out="$build/installer"
stage="$out/stage"
rm -rf "$stage"
mkdir -p "$stage"

# As the installer lays them out; the zip's folders say where each goes.
vst3="$stage/Common Files/VST3"
clap="$stage/Common Files/CLAP"
app="$stage/Quelmar Pedals/$product"
presets="$stage/VST3 Presets/Quelmar Pedals/$product"
mkdir -p "$vst3" "$clap" "$app" "$presets"
cp -r "$artefacts/VST3/$product.vst3" "$vst3/"
cp "$artefacts/CLAP/$product.clap" "$clap/"
cp "$artefacts/Standalone/$product.exe" "$app/"
cp "$build/tools/kr9/kr9.exe" "$app/"
cp "$build/vst3-presets/Quelmar Pedals/$product/"*.vstpreset "$presets/"

# Text files with Windows line ends, for Windows' own reader.
crlf() { sed 's/$/\r/'; }
crlf <LICENSE >"$app/LICENSE.txt"
crlf >"$stage/INSTALL.txt" <<TEXT
$product $version for 64-bit Windows, by Quelmar Pedals.

The installer puts these folders where hosts look for them. By hand:
  Common Files\\VST3\\$product.vst3 -> C:\\Program Files\\Common Files\\VST3\\
  Common Files\\CLAP\\$product.clap -> C:\\Program Files\\Common Files\\CLAP\\
  VST3 Presets\\Quelmar Pedals -> C:\\ProgramData\\VST3 Presets\\
  Quelmar Pedals\\$product (the app and kr9.exe) -> wherever you like
TEXT

size_kb=$(du -sk "$stage" | cut -f1)
installer="$out/kr9-reverb-$version-win64-installer.exe"
zip="$out/kr9-reverb-$version-win64.zip"
rm -f "$installer" "$zip"
makensis -V2 -WX -DSTAGE="$stage" -DVERSION="$version" -DSIZE_KB="$size_kb" -DOUTFILE="$installer" \
    packaging/windows/kr9-reverb.nsi >&2
(cd "$stage" && cmake -E tar cf "$zip" --format=zip -- INSTALL.txt "Common Files" "Quelmar Pedals" "VST3 Presets")
echo "zip: $zip" >&2
echo "$installer"
