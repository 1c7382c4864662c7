#!/usr/bin/env bash
# Builds the libraries a Windows build links that Debian has no MinGW package
# for, from Debian's own source packages, as static libraries into
# BUILD/deps/prefix (the prefix cmake/toolchains/x86_64-w64-mingw32.cmake
# looks in): libpng and libjpeg for the framework's images, libogg,
# libvorbis and libFLAC for kr9's audio files, googletest for the tests,
# Google's benchmark library for the benchmarks, and a copy of CLI11
# (headers only) for kr9's command line.
# zlib comes from libz-mingw-w64-dev, in the MinGW sysroot.
#   tools/win64/cross-deps.sh BUILD
# Each library is built once and kept (a stamp names the source version); the
# sources come through a private apt configuration with deb-src lines in
# BUILD/deps/apt, leaving the system's apt configuration alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath -m "${1:?usage: cross-deps.sh BUILD}")
deps="$build/deps"
prefix="$deps/prefix"
toolchain="$PWD/cmake/toolchains/x86_64-w64-mingw32.cmake"
mkdir -p "$deps/src" "$deps/work" "$prefix"

# The release the machine runs: its sources match its MinGW toolchain.
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
apt_dir="$deps/apt"
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root"
)
apt_ready=0
private_apt() {
  if [ "$apt_ready" = 0 ]; then
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite main
deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $suite-security main
EOF
    apt-get "${apt_options[@]}" -qq update >/dev/null
    apt_ready=1
  fi
  apt-get "${apt_options[@]}" "$@"
}

# Unpacks the newest source of PACKAGE once and prints its folder.
source_of() {
  local package=$1 found
  found=$(find "$deps/src/$package" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n 1)
  if [ -z "$found" ]; then
    rm -rf "$deps/src/$package"
    mkdir -p "$deps/src/$package"
    (cd "$deps/src/$package" && private_apt -qq source "$package" >/dev/null 2>&1) ||
      { echo "win64: apt-get source $package failed (are Debian's archives reachable?)" >&2; return 1; }
    found=$(find "$deps/src/$package" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  fi
  echo "$found"
}

# Configures, builds and installs a CMake project into the prefix, statically.
cmake_into_prefix() {
  local name=$1 source=$2
  shift 2
  rm -rf "$deps/work/$name"
  cmake -S "$source" -B "$deps/work/$name" -G Ninja --toolchain "$toolchain" \
    -DKR9_WIN64_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="-ffp-contract=off" -DCMAKE_CXX_FLAGS="-ffp-contract=off" "$@" >"$deps/work/$name.log" 2>&1 &&
    cmake --build "$deps/work/$name" --target install >>"$deps/work/$name.log" 2>&1 ||
    { tail -n 30 "$deps/work/$name.log" >&2; echo "win64: building $name for MinGW failed" >&2; return 1; }
}

# Builds NAME from SOURCE unless the stamp says this source is built already.
build_once() {
  local name=$1 source=$2
  shift 2
  local stamp="$prefix/.built-$name"
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(basename "$source")" ] && return 0
  "$@"
  basename "$source" >"$stamp"
}

libpng() {
  cmake_into_prefix libpng "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON
}

# The framework's JPEG code reads the library's internals (jpegint.h), which
# the library does not install. It includes the headers inside a namespace
# of its own after windows.h, where jconfig.h would skip its `boolean`
# because rpcndr.h has one at global scope: the typedef is made always (the
# same type, so a second one beside rpcndr.h's is harmless). SIMD code would
# need nasm and changes only how fast pictures decode.
libjpeg() {
  cmake_into_prefix libjpeg "$1" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
  cp "$1/jpegint.h" "$prefix/include/"
  sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/{/^#ifndef __RPCNDR_H__/d;/^#endif/d}' "$prefix/include/jconfig.h"
}

libogg() {
  cmake_into_prefix libogg "$1" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
}

libvorbis() {
  cmake_into_prefix libvorbis "$1" -DCMAKE_PREFIX_PATH="$prefix"
}

# A static libFLAC's headers must be told it is no DLL, or every call
# through them looks for a DLL's import stub; its pkg-config file says so.
libflac() {
  cmake_into_prefix libflac "$1" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
    -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF -DCMAKE_PREFIX_PATH="$prefix"
  sed -i 's|^Cflags: .*|& -DFLAC__NO_DLL|' "$prefix/lib/pkgconfig/flac.pc"
}

googletest() {
  cmake_into_prefix googletest "$1" -Dgtest_disable_pthreads=OFF
}

# Debian's source takes its version from the project() call only when told
# there is no git version.
benchmark() {
  cmake_into_prefix benchmark "$1" -DGIT_VERSION=0.0.0 -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON
}

build_once libpng "$(source_of libpng1.6)" libpng "$(source_of libpng1.6)"
build_once libjpeg "$(source_of libjpeg-turbo)" libjpeg "$(source_of libjpeg-turbo)"
build_once libogg "$(source_of libogg)" libogg "$(source_of libogg)"
build_once libvorbis "$(source_of libvorbis)" libvorbis "$(source_of libvorbis)"
build_once libflac "$(source_of flac)" libflac "$(source_of flac)"
build_once benchmark "$(source_of benchmark)" benchmark "$(source_of benchmark)"
# CLI11 is headers only, but its CMake package names the folder it sits
# beside: a copy of both in the prefix keeps the build machine's /usr/include
# off the Windows build's include path.
if [ ! -f "$prefix/share/cmake/CLI11/CLI11Config.cmake" ]; then
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/CLI "$prefix/include/"
  cp -r /usr/share/cmake/CLI11 "$prefix/share/cmake/"
fi

# The googletest the build machine's tests use, from libgtest-dev's sources.
gtest_version=$(dpkg-query -W -f='${Version}\n' libgtest-dev | head -n 1)
build_once googletest "googletest-$gtest_version" googletest /usr/src/googletest
