#!/usr/bin/env bash
# The package as a user of a Debian release meets it: installed with apt into
# a clean, minimal system of that release (a chroot made by debootstrap),
# then, there, every installed binary finds its libraries, kr9 and the app
# answer, lv2ls lists the plug-in, and kr9 renders through the installed VST3
# and LV2 bundles and CLAP file exactly what the literal model makes of the
# same input.
#   check-install.sh DEB SUITE LITERAL-CHECK [ARCH]
# (SUITE: bookworm or trixie; LITERAL-CHECK: kr9_literal_render_check, a
# program of this machine, so a foreign package's renders are held to the
# literal model as this machine computes it; ARCH: the package's, when it is
# not this machine's, arm64, whose system runs through the emulator).
# Needs root and Debian's package registry; exits 77 (skipped) when not root.
set -uo pipefail
deb=$1 suite=$2 literal_check=$3 arch=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tools/chroot/debian-chroot.sh
. "$here/../../tools/chroot/debian-chroot.sh"

if [ "${KR9_SKIP_INSTALL_CHECKS:-0}" = 1 ]; then
  echo "skipped: KR9_SKIP_INSTALL_CHECKS=1"
  exit 77
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing into a clean Debian $suite needs root (chroot)"
  exit 77
fi

root=$(mktemp -d "/var/tmp/kr9-$suite.XXXXXX")
trap 'kr9_chroot_remove "$root"' EXIT
failures=0
fail() { echo "FAIL ($suite): $*"; failures=$((failures + 1)); }
inside() { kr9_chroot_run "$root" "$@"; }

kr9_chroot_make "$suite" "$root" "$arch" || exit 1
kr9_chroot_apt_update "$root" || exit 1
echo "Debian $suite ${arch:-$(dpkg --print-architecture)}: $(cat "$root/etc/debian_version")"

cp "$deb" "$root/tmp/kr9-reverb.deb"
if ! inside apt-get install -y -q --no-install-recommends /tmp/kr9-reverb.deb lilv-utils >"$root/tmp/apt.log" 2>&1; then
  grep -E '^(E:|W:| kr9-reverb :|  +Depends:)' "$root/tmp/apt.log"
  fail "apt refused the package"
  exit 1
fi

# Every ELF file the package installed, with any library the loader cannot find.
while IFS= read -r path; do
  [ -f "$root$path" ] && head -c 4 "$root$path" | grep -q $'\x7fELF' || continue
  missing=$(inside ldd "$path" 2>&1 | grep 'not found')
  [ -z "$missing" ] || fail "$path misses libraries: $missing"
done < <(inside dpkg -L kr9-reverb)

version=$(inside kr9 --version 2>"$root/tmp/version.err") || fail "kr9 --version: $(cat "$root/tmp/version.err")"
inside kr9-reverb --version >/dev/null 2>&1 || fail "kr9-reverb --version did not run"
inside kr9-reverb --help | grep -q "^Usage: kr9-reverb" || fail "kr9-reverb --help printed no usage"
bundles=("/usr/lib/vst3/KR-9 Reverb.vst3" "/usr/lib/lv2/KR-9 Reverb.lv2" "/usr/lib/clap/KR-9 Reverb.clap")
for uri in https://quelmar-pedals.com/plugins/kr9-reverb https://quelmar-pedals.com/plugins/kr9-reverb/mono; do
  inside lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"
done

settings=(0.83 0.27 0.71)
inside kr9 demo /tmp/dry.wav --seconds 2 >/dev/null || fail "kr9 demo failed"
for bundle in "${bundles[@]}"; do
  out="/tmp/$(basename "$bundle" | tr ' ' '-').wav"
  if ! inside kr9 render /tmp/dry.wav "$out" --plugin "$bundle" --decay "${settings[0]}" --tone "${settings[1]}" \
       --level "${settings[2]}" --block 333 --tail 1.5 >/dev/null; then
    fail "kr9 could not render through $bundle"
  elif ! "$literal_check" "$root/tmp/dry.wav" "$root$out" "${settings[@]}"; then
    fail "the render through $bundle is not the literal model's"
  fi
done

[ "$failures" -eq 0 ] && echo "Debian $suite: the package installs and works ($version)"
exit $((failures > 0))
