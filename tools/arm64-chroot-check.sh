#!/usr/bin/env bash
# The README's two commands on an arm64 board, emulated: a clean minimal arm64
# Debian (12 by default, or 13) made with debootstrap (tools/chroot), run
# through the user-mode emulator that binfmt_misc names, this tree copied in
# as it is (tracked and new files), and there, as root, `bash tools/install.sh
# && bash tools/test.sh`: the native arm64 build with the framework's own
# arm64 package, every test group, the package. Then the compiler warnings
# from the project's own files are counted (there must be none). The package
# checks that install into further chroots are left to the host's runs, and
# so are the AddressSanitizer pass and the fuzzing (both built with
# AddressSanitizer): the user-mode emulator backs the sanitizer's shadow
# memory for real, and the first such test program grew past 24 GiB and was
# killed. On a board they run as on amd64.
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

echo "arm64 under emulation: the AddressSanitizer pass and the fuzzing are left out (KR9_SKIP_SANITIZERS=1 KR9_SKIP_FUZZ=1)"
kr9_chroot_readme_commands "$root" "/var/cache/kr9-reverb/ccache-$suite-arm64" "Debian $suite arm64" \
    KR9_SKIP_SANITIZERS=1 KR9_SKIP_FUZZ=1
status=$?
[ "$keep" = 1 ] && echo "chroot kept in $root (remove it with: . tools/chroot/debian-chroot.sh; kr9_chroot_remove $root)"
exit "$status"
