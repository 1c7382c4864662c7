#!/usr/bin/env bash
# The README's two commands on an arm64 board, emulated: a clean minimal arm64
# Debian (12 by default, or 13) made with debootstrap (tools/chroot), run
# through the user-mode emulator that binfmt_misc names, this tree copied in
# as it is (tracked and new files), and there, as root, `bash tools/install.sh
# && bash tools/test.sh`: the native arm64 build with the framework's own
# arm64 package, every test group, the package. Then the compiler warnings
# from the project's own files are counted (there must be none). The package
# checks that install into further chroots are left to the host's runs.
# Very slow (every compiler and test runs emulated, several hours on two
# cores): run by hand, not in CI. The chroot's ccache is kept in
# /var/cache/kr9-reverb/ccache-<suite>-arm64 for the next run.
#   sudo bash tools/arm64-chroot-check.sh [bookworm|trixie] [--keep]
set -uo pipefail
cd "$(dirname "$0")/.."
. tools/chroot/debian-chroot.sh
. tools/arm64/cross-setup.sh

suite=bookworm
keep=0
for arg in "$@"; do
  case $arg in
    bookworm | trixie) suite=$arg ;;
    --keep) keep=1 ;;
    *) echo "usage: sudo bash tools/arm64-chroot-check.sh [bookworm|trixie] [--keep]" >&2; exit 2 ;;
  esac
done
command -v qemu-aarch64-static >/dev/null ||
  { echo "arm64: no emulator: apt-get install qemu-user-static" >&2; exit 1; }
kr9_arm64_binfmt || exit 1

root=$(mktemp -d "/var/tmp/kr9-$suite-arm64.XXXXXX")
[ "$keep" = 1 ] || trap 'kr9_chroot_remove "$root"' EXIT

kr9_chroot_make "$suite" "$root" arm64 || exit 1
kr9_chroot_apt_update "$root" || exit 1
echo "Debian $(cat "$root/etc/debian_version") arm64 ($(kr9_chroot_run "$root" uname -m)) in $root"

cache=/var/cache/kr9-reverb/ccache-$suite-arm64
mkdir -p "$root/src" "$root/root/.cache/ccache" "$cache"
mount --bind "$cache" "$root/root/.cache/ccache"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -C "$root/src" -xf -

start=$(date +%s)
kr9_chroot_run "$root" env KR9_SKIP_INSTALL_CHECKS=1 bash -c \
    'cd /src && bash tools/install.sh && bash tools/test.sh' 2>&1 | tee "$root/check.log"
status=${PIPESTATUS[0]}
echo "Debian $suite arm64 run: $(($(date +%s) - start)) s, exit status $status"

# The project's own files, however the compiler names them (ccache makes the
# paths relative to the tree).
warnings=$(grep -E '^(/src/|(\.\./)*)(Source|tools|tests|benchmarks)/[^:]+:[0-9]+:[0-9]+: warning:' "$root/check.log" | sort -u)
if [ -n "$warnings" ]; then
  echo "compiler warnings from the project's files:"
  echo "$warnings"
  status=1
else
  echo "no compiler warnings from the project's files"
fi
[ "$keep" = 1 ] && echo "chroot kept in $root (remove it with: . tools/chroot/debian-chroot.sh; kr9_chroot_remove $root)"
exit "$status"
