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

mkdir -p "$root/src" "$root/root/.cache/ccache" /var/cache/kr9-reverb/ccache-trixie
mount --bind /var/cache/kr9-reverb/ccache-trixie "$root/root/.cache/ccache"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -C "$root/src" -xf -

start=$(date +%s)
kr9_chroot_run "$root" env KR9_SKIP_INSTALL_CHECKS=1 KR9_SKIP_ARM64=1 bash -c \
    'cd /src && bash tools/install.sh && bash tools/test.sh' 2>&1 | tee "$root/check.log"
status=${PIPESTATUS[0]}
echo "Debian 13 run: $(($(date +%s) - start)) s, exit status $status"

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
