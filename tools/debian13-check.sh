#!/usr/bin/env bash
# The README's two commands on a fresh Debian 13 (trixie), with the JUCE 8 it
# ships: a clean minimal Debian 13 made with debootstrap (tools/chroot), this
# tree copied in as it is (tracked and new files), and there, as root,
# `bash tools/install.sh && bash tools/test.sh`, after which the compiler
# warnings from the project's own files are counted (there must be none).
# The package checks that install into further chroots, and the arm64 cross
# build with its emulated tests, are left to the host's own test run. Takes most of an hour on two cores; the chroot's
# ccache is kept in /var/cache/kr9-reverb/ccache-trixie for the next run.
#   sudo bash tools/debian13-check.sh [--keep]   (--keep leaves the chroot for a look)
set -uo pipefail
cd "$(dirname "$0")/.."
. tools/chroot/debian-chroot.sh

keep=0
[ "${1:-}" = --keep ] && keep=1
root=$(mktemp -d /var/tmp/kr9-debian13.XXXXXX)
[ "$keep" = 1 ] || trap 'kr9_chroot_remove "$root"' EXIT

kr9_chroot_make trixie "$root" || exit 1
kr9_chroot_apt_update "$root" || exit 1
echo "Debian $(cat "$root/etc/debian_version") in $root"

kr9_chroot_readme_commands "$root" /var/cache/kr9-reverb/ccache-trixie "Debian 13" KR9_SKIP_ARM64=1
status=$?
[ "$keep" = 1 ] && echo "chroot kept in $root (remove it with: . tools/chroot/debian-chroot.sh; kr9_chroot_remove $root)"
exit "$status"
