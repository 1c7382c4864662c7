#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  juce-modules-source
  libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
  libxcomposite-dev libfreetype-dev libfontconfig1-dev libgl-dev
  libflac-dev libvorbis-dev libogg-dev
  libjack-jackd2-dev liblilv-dev lilv-utils
  jackd2
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev
  xvfb xauth x11-utils x11-xserver-utils libxtst-dev
  fonts-dejavu-core fontconfig
  dpkg-dev lintian help2man
  clang libclang-rt-14-dev
)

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
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
