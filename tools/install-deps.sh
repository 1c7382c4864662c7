#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need, on
# Debian 12 (bookworm) or 13 (trixie): the names are the same on both.
# Idempotent: packages already present are left as they are.
set -euo pipefail

# Another release (or a derivative) may lack or rename a package: say what was
# found before apt-get has the chance to fail on a name with no hint.
release=unknown
if [ -r /etc/os-release ]; then
  release=$(. /etc/os-release && echo "${ID:-unknown} ${VERSION_ID:-}")
fi
case "$release" in
  "debian 12" | "debian 13") ;;
  *) echo "install-deps: found '${release% }', not Debian 12 or 13; trying the Debian package names, which may differ there" >&2 ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  juce-modules-source
  dpf-source
  libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
  libxcomposite-dev libfreetype-dev libfontconfig1-dev libgl-dev
  libflac-dev libvorbis-dev libogg-dev
  libjack-jackd2-dev liblilv-dev lilv-utils lv2-dev sordi jalv
  jackd2
  qtractor
  ardour
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev
  xvfb xauth x11-utils x11-xserver-utils libxtst-dev xsettingsd
  fonts-dejavu-core fontconfig
  dpkg-dev lintian help2man
  # llvm for its symbolizer: the fuzzers' leak suppressions name functions.
  clang libclang-rt-dev llvm
  debootstrap
)

# --arm64 adds what cross-building the pedal for arm64 and running its tests
# under user-mode emulation needs on an amd64 machine (tools/arm64-check.sh,
# which the test command runs there): Debian's cross toolchain, the emulator,
# and the arm64 -dev packages beside the amd64 ones through multiarch. (The
# framework's package serves both: its modules are sources.)
arm64=0
if [ "${1:-}" = --arm64 ]; then
  if [ "$(dpkg --print-architecture)" != amd64 ]; then
    echo "install-deps: --arm64 sets up cross-building on amd64; this machine is $(dpkg --print-architecture)" >&2
    exit 2
  fi
  arm64=1
  packages+=(crossbuild-essential-arm64 qemu-user-static)
  for p in libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev \
           libxcomposite-dev libfreetype-dev libfontconfig1-dev libgl-dev libpng-dev libjpeg-dev zlib1g-dev \
           libflac-dev libvorbis-dev libogg-dev libjack-jackd2-dev \
           libgtest-dev libgmock-dev libbenchmark-dev; do
    packages+=("$p:arm64")
  done
fi

# --win64 adds what cross-building the pedal for 64-bit Windows and running
# its tests under Wine needs on a Debian 12 amd64 machine (tools/win64-check.sh):
# the MinGW-w64 toolchain with POSIX threads, Wine, and zlib for MinGW (the
# other libraries are built from Debian's sources: tools/win64/cross-deps.sh).
if [ "${1:-}" = --win64 ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
# jackd2 asks at install time whether to allow real-time priority; the tests
# run it without, so the question is answered before apt-get asks it.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
if [ "$arm64" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $SUDO dpkg --add-architecture arm64
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
