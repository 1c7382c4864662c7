#!/usr/bin/env bash
# The Windows installer as a player meets it, under Wine in a fresh prefix:
# an older version installed first, then this one over it, then this one again;
# each time everything where Windows hosts look and one entry in Add/Remove
# Programs with this version; then, when given, a command that renders through
# the installed copies; then the silent uninstall, after which nothing the
# installer put there is left.
#   tests/package/check-win64-installer.sh INSTALLER OLDER-INSTALLER [RENDER-CHECK...]
# RENDER-CHECK runs with WINEPREFIX set to the prefix holding the install.
set -uo pipefail
installer=${1:?usage: check-win64-installer.sh INSTALLER OLDER-INSTALLER [RENDER-CHECK...]}
older=${2:?usage: check-win64-installer.sh INSTALLER OLDER-INSTALLER [RENDER-CHECK...]}
shift 2
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
    echo "check-win64-installer: Wine's 64-bit loader ($wine) is missing: install Debian's wine and wine64" >&2
    exit 1
fi

WINEPREFIX=$(mktemp -d /tmp/kr9-wine-installer.XXXXXX)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX"' EXIT
"$wine" wineboot -i >/dev/null 2>&1
wineserver -w

drive="$WINEPREFIX/drive_c"
product="KR-9 Reverb"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KR-9 Reverb'
installed=(
    "Program Files/Common Files/VST3/$product.vst3/Contents/x86_64-win/$product.vst3"
    "Program Files/Common Files/CLAP/$product.clap"
    "Program Files/Quelmar Pedals/$product/$product.exe"
    "Program Files/Quelmar Pedals/$product/kr9.exe"
    "Program Files/Quelmar Pedals/$product/LICENSE.txt"
    "Program Files/Quelmar Pedals/$product/Uninstall.exe"
    "ProgramData/Microsoft/Windows/Start Menu/Programs/$product.lnk"
)
# Folders that are the pedal's alone, gone after the uninstall.
own_folders=(
    "Program Files/Common Files/VST3/$product.vst3"
    "Program Files/Quelmar Pedals"
    "ProgramData/VST3 Presets/Quelmar Pedals"
)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

registry_value() {
    "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

version_of() { basename "$1" | sed -n 's/^kr9-reverb-\(.*\)-win64-installer\.exe$/\1/p'; }

install() {
    local what=$1 version
    version=$(version_of "$what")
    "$wine" "$what" /S
    local status=$?
    wineserver -w
    [ "$status" = 0 ] || { fail "installing $version exited $status"; return; }
    for f in "${installed[@]}"; do
        [ -f "$drive/$f" ] || fail "after installing $version, C:/$f is missing"
    done
    [ "$(registry_value DisplayVersion)" = "$version" ] || fail "Add/Remove Programs shows version '$(registry_value DisplayVersion)', not $version"
    [ "$(registry_value DisplayName)" = "$product" ] || fail "Add/Remove Programs shows the name '$(registry_value DisplayName)'"
    [ "$(registry_value Publisher)" = "Quelmar Pedals" ] || fail "Add/Remove Programs shows the publisher '$(registry_value Publisher)'"
    [ -n "$(registry_value EstimatedSize)" ] || fail "Add/Remove Programs shows no size"
    local entries
    entries=$("$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null | tr -d '\r' | grep -c 'KR-9' || true)
    [ "$entries" = 1 ] || fail "Add/Remove Programs lists the pedal $entries times"
    echo "installed $version"
}

install "$older"
install "$installer"
# Run again over itself: the same install, one entry.
install "$installer"
presets=("$drive/ProgramData/VST3 Presets/Quelmar Pedals/$product"/*.vstpreset)
if [ -e "${presets[0]}" ]; then
    echo "factory presets installed: ${#presets[@]}"
else
    fail "no factory presets in C:/ProgramData/VST3 Presets/Quelmar Pedals/$product"
fi

if [ $# -gt 0 ]; then
    "$@" || fail "the render through the installed copies failed"
fi

uninstaller="C:\\Program Files\\Quelmar Pedals\\$product\\Uninstall.exe"
"$wine" "$uninstaller" /S
# The uninstaller copies itself away and runs from there: wait for it.
sleep 1
wineserver -w
for f in "${installed[@]}" "${own_folders[@]}"; do
    [ ! -e "$drive/$f" ] || fail "after the uninstall, C:/$f is still there"
done
"$wine" reg query "$key" >/dev/null 2>&1 && fail "Add/Remove Programs still lists the pedal"
# The folders hosts share are left for the other plug-ins in them.
[ -d "$drive/Program Files/Common Files/VST3" ] || fail "the uninstall removed Common Files/VST3, which other plug-ins share"

if [ "$failures" = 0 ]; then
    echo "the Windows installer installs over an older version and itself, and uninstalls leaving nothing"
fi
exit $((failures > 0))
