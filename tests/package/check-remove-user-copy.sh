#!/usr/bin/env bash
# tools/install.sh --remove-user-copy, in a scratch home: removes this user's
# copies of the plug-in (the one step before installing the package, so that
# hosts find the package's copy alone), leaves everything else, including a
# bundle of the same name that is another plug-in, and says what it did.
#   check-remove-user-copy.sh INSTALL-SH BUILT-VST3-BUNDLE BUILT-LV2-BUNDLE BUILT-CLAP-FILE BUILT-PRESETS-FOLDER
set -uo pipefail
install_sh=$1 built_vst3=$2 built_lv2=$3 built_clap=$4 built_presets=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

vst3="$HOME/.vst3/KR-9 Reverb.vst3"
lv2="$HOME/.lv2/KR-9 Reverb.lv2"
clap="$HOME/.clap/KR-9 Reverb.clap"
presets="$HOME/.vst3/presets/Quelmar Pedals/KR-9 Reverb"

# The copies installed as the script installs them, beside other plug-ins.
mkdir -p "$HOME/.vst3" "$HOME/.lv2/other.lv2" "$HOME/.clap"
cp -r "$built_vst3" "$vst3"
cp -r "$built_lv2" "$lv2"
cp "$built_clap" "$clap"
mkdir -p "$presets"
cp "$built_presets"/*.vstpreset "$presets/"
# A preset the user saved stays, as does a factory one the user changed.
echo "the user's own" > "$presets/Mine.vstpreset"
changed=$(find "$presets" -name '*.vstpreset' ! -name Mine.vstpreset | head -n 1)
echo "changed" >> "$changed"
echo "<urn:another> a <http://lv2plug.in/ns/lv2core#Plugin> ." > "$HOME/.lv2/other.lv2/manifest.ttl"
echo "another plug-in" > "$HOME/.clap/other.clap"
out=$(bash "$install_sh" --remove-user-copy 2>&1) || fail "exit status $? removing the copies: $out"
[ "$out" = "Removed: $vst3
Removed: $lv2
Removed: $clap
Removed: the factory presets in $presets" ] || fail "unexpected report: $out"
[ "$(ls "$presets")" = "$(printf '%s\n' "$(basename "$changed")" Mine.vstpreset | sort)" ] ||
  fail "the presets left are not the user's own and the changed one: $(ls "$presets")"
rm -rf "$HOME/.vst3/presets"
if [ -e "$vst3" ] || [ -e "$lv2" ] || [ -e "$clap" ]; then fail "a copy is still there"; fi
[ -f "$HOME/.lv2/other.lv2/manifest.ttl" ] || fail "another plug-in's bundle was removed"
[ -f "$HOME/.clap/other.clap" ] || fail "another CLAP plug-in was removed"

# Nothing left to remove: nothing said, nothing failed.
out=$(bash "$install_sh" --remove-user-copy 2>&1) || fail "exit status $? with nothing installed: $out"
[ -z "$out" ] || fail "unexpected report with nothing installed: $out"

# Bundles of the plug-in's names that hold something else stay.
mkdir -p "$vst3/Contents" "$lv2"
cp "$HOME/.lv2/other.lv2/manifest.ttl" "$lv2/"
cp "$HOME/.clap/other.clap" "$clap"
out=$(bash "$install_sh" --remove-user-copy 2>&1) || fail "exit status $? with foreign bundles: $out"
[ "$out" = "Left alone (not this plug-in): $vst3
Left alone (not this plug-in): $lv2
Left alone (not this plug-in): $clap" ] || fail "unexpected report for foreign bundles: $out"
if [ ! -d "$vst3" ] || [ ! -f "$lv2/manifest.ttl" ] || [ ! -f "$clap" ]; then fail "a foreign bundle was removed"; fi

# An unknown option is refused before anything is built.
bash "$install_sh" --remove-everything >/dev/null 2>"$work/err"
status=$?
[ "$status" = 2 ] || fail "exit status $status for an unknown option"
grep -q "usage: bash tools/install.sh \[--remove-user-copy\]" "$work/err" || fail "no usage line: $(cat "$work/err")"

[ "$failures" = 0 ] && echo "install.sh --remove-user-copy: all checks passed"
exit $((failures != 0))
