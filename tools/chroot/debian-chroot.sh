# Clean, minimal Debian systems to install or build in, as a root user would
# make them with debootstrap. Sourced by the scripts beside it:
#   kr9_chroot_make SUITE DIR [ARCH]
#                               a fresh minbase SUITE (bookworm, trixie) in DIR,
#                               with /proc, /sys and /dev mounted (/dev/shm
#                               its own) and the host's resolver copied in;
#                               of another architecture than the host's (arm64) when
#                               ARCH says so, its programs run through the
#                               emulator that binfmt_misc names
#   kr9_chroot_run DIR CMD...   runs CMD as root inside, in a login-like
#                               environment (HOME=/root, a sane PATH)
#   kr9_chroot_remove DIR       unmounts and deletes it
#   kr9_chroot_readme_commands DIR CACHE LABEL [VAR=VALUE...]
#                               this tree copied into DIR/src (tracked and new
#                               files) and the README's two commands run there
#                               as root with the variables given, CACHE (a
#                               folder of the host's) as its ccache; the log is
#                               kept in DIR/check.log, the time and the
#                               compiler warnings from the project's own files
#                               (there must be none) are reported under LABEL
# The base systems are made once from Debian's package registry and kept as
# tarballs in $KR9_CHROOT_CACHE (default /var/cache/kr9-reverb/chroots), so
# a later run only unpacks one; delete a tarball to have it made anew.

KR9_CHROOT_CACHE=${KR9_CHROOT_CACHE:-/var/cache/kr9-reverb/chroots}

kr9_chroot_fail() {
    echo "chroot: $*" >&2
    return 1
}

kr9_chroot_require_root() {
    [ "$(id -u)" -eq 0 ] || kr9_chroot_fail "needs root (debootstrap, chroot and mount do)"
    command -v debootstrap >/dev/null || kr9_chroot_fail "needs debootstrap (apt-get install debootstrap)"
}

# The base tarball of SUITE (for ARCH, if given), made when missing.
kr9_chroot_base() {
    local suite=$1 arch=${2:-} tarball="$KR9_CHROOT_CACHE/$1${2:+-$2}.tar"
    if [ ! -s "$tarball" ]; then
        mkdir -p "$KR9_CHROOT_CACHE"
        local scratch
        scratch=$(mktemp -d "$KR9_CHROOT_CACHE/.$suite.XXXXXX")
        echo "chroot: making a minimal Debian $suite ${arch:+for $arch }(once; kept in $tarball)" >&2
        if ! debootstrap ${arch:+--arch="$arch"} --variant=minbase "$suite" "$scratch/root" >"$scratch/debootstrap.log" 2>&1; then
            local reason
            reason=$(grep -E '^(E|W):' "$scratch/debootstrap.log" | head -n 2 | tr '\n' ' ')
            rm -rf "$scratch"
            kr9_chroot_fail "debootstrap $suite failed, the package registry may be out of reach: ${reason:-see the debootstrap log}"
            return 1
        fi
        tar -C "$scratch/root" -cf "$scratch/base.tar" . && mv "$scratch/base.tar" "$tarball"
        rm -rf "$scratch"
    fi
    echo "$tarball"
}

kr9_chroot_make() {
    local suite=$1 dir=$2 arch=${3:-} tarball
    kr9_chroot_require_root || return 1
    tarball=$(kr9_chroot_base "$suite" "$arch") || return 1
    mkdir -p "$dir"
    tar -C "$dir" -xf "$tarball" || kr9_chroot_fail "cannot unpack $tarball" || return 1
    mount -t proc proc "$dir/proc"
    mount -t sysfs sysfs "$dir/sys"
    # The host's devices and /dev/pts; as a slave, so that unmounting them
    # here never reaches the host's.
    mount --rbind /dev "$dir/dev"
    mount --make-rslave "$dir/dev"
    # But a /dev/shm of its own: JACK keeps its servers' sockets and registry
    # there, and the tests' servers inside would meet the host's of the same
    # name (each side numbers its own).
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$dir/dev/shm"
    cp -L /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
    # Services must not start inside while packages install.
    printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
    chmod 755 "$dir/usr/sbin/policy-rc.d"
}

kr9_chroot_run() {
    local dir=$1
    shift
    chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        DEBIAN_FRONTEND=noninteractive ${CI:+CI=$CI} "$@"
}

# apt-get update inside, failing with one line when the registry is out of reach.
kr9_chroot_apt_update() {
    local dir=$1 log
    log=$(kr9_chroot_run "$dir" apt-get update 2>&1)
    if [ $? -ne 0 ] || grep -qE '^(W|E): (Failed to fetch|Some index files failed)' <<<"$log"; then
        kr9_chroot_fail "cannot reach Debian's package registry from the chroot: $(grep -E '^(W|E):' <<<"$log" | head -n 1)"
        return 1
    fi
}

kr9_chroot_remove() {
    local dir=$1 mount
    [ -d "$dir" ] || return 0
    # Innermost first.
    for mount in $(awk -v d="$(realpath "$dir")" '$2 == d || index($2, d "/") == 1 { print $2 }' /proc/mounts | sort -r); do
        umount -l "$mount" 2>/dev/null || true
    done
    rm -rf --one-file-system "$dir"
}

kr9_chroot_readme_commands() {
    local dir=$1 cache=$2 label=$3 start status warnings
    shift 3
    mkdir -p "$dir/src" "$dir/root/.cache/ccache" "$cache"
    mount --bind "$cache" "$dir/root/.cache/ccache"
    git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -C "$dir/src" -xf -

    start=$(date +%s)
    kr9_chroot_run "$dir" env KR9_SKIP_INSTALL_CHECKS=1 "$@" bash -c \
        'cd /src && bash tools/install.sh && bash tools/test.sh' 2>&1 | tee "$dir/check.log"
    status=${PIPESTATUS[0]}
    echo "$label run: $(($(date +%s) - start)) s, exit status $status"

    # However the compiler names them (ccache makes the paths relative to the tree).
    warnings=$(grep -E '^(/src/|(\.\./)*)(Source|tools|tests|benchmarks)/[^:]+:[0-9]+:[0-9]+: warning:' "$dir/check.log" | sort -u)
    if [ -n "$warnings" ]; then
        echo "compiler warnings from the project's files:"
        echo "$warnings"
        status=1
    else
        echo "no compiler warnings from the project's files"
    fi
    return "$status"
}
