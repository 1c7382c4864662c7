#!/usr/bin/env bash
# The package's control fields and files, as dpkg reads them.
#   check-contents.sh DEB VERSION ARCH EXPECTED-FILES CHANGELOG [MORE-EXPECTED-FILES...]
# (ARCH: amd64 or arm64; the lists name the VST3 bundle's amd64 folder,
# x86_64-linux, which an arm64 package has as aarch64-linux; the further
# lists add what one framework version alone puts in the bundles)
set -uo pipefail
deb=$1 version=$2 arch=$3 expected=$4 changelog=$5
shift 5
more_expected=("$@")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

field() { dpkg-deb --field "$deb" "$1"; }

# Control fields: exact values, or a pattern where the value is computed.
while IFS='|' read -r name pattern; do
  value=$(field "$name")
  [[ $value =~ ^($pattern)$ ]] || fail "$name is '$value', wanted /$pattern/"
done <<TABLE
Package|kr9-reverb
Version|${version//./\\.}
Architecture|$arch
Section|sound
Priority|optional
Maintainer|[^<>]+ <[^@<> ]+@[^@<> ]+\.[a-z]+>
Recommends|libjack-jackd2-0 \| libjack-0\.125
TABLE

summary=$(field Description | head -n 1)
[[ $summary == "stereo reverb shown as a guitar pedal (VST3, LV2, CLAP, standalone)" ]] ||
  fail "Description starts '$summary'"
[ "$(field Description | wc -l)" -gt 3 ] || fail "Description has no long text"

# Depends comes from dpkg-shlibdeps: the libraries the binaries link, each
# with the lowest version whose symbols they use.
depends=$(field Depends)
# Built on Debian 13, two of them have the names of its 64-bit time ABI.
for library in libc6 libstdc++6 libgcc-s1 libasound2 libfreetype6 libpng16-16; do
  case $library in libasound2 | libpng16-16) suffix="(t64)?" ;; *) suffix="" ;; esac
  versioned=", ${library//+/\\+}$suffix \\(>= [^)]+\\),"
  [[ ", $depends," =~ $versioned ]] || fail "Depends lacks a versioned $library: $depends"
done

# Every path, its mode and owner, in the order of the paths.
export LC_ALL=C
listing() { sort -t ' ' -k 3; }
actual=$(dpkg-deb --contents "$deb" | awk '{ mode = $1; owner = $2; $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print mode, owner, $0 }' | listing)
case $arch in
  amd64) vst3_folder=x86_64-linux ;;
  arm64) vst3_folder=aarch64-linux ;;
  *) fail "no VST3 folder known for $arch" ;;
esac
if ! diff -u <(cat "$expected" "${more_expected[@]}" | grep -v '^#' | sed "s|/x86_64-linux/|/${vst3_folder:-}/|" | listing) <(echo "$actual"); then
  fail "file list differs from $(basename "$expected") (- wanted, + packaged)"
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --extract "$deb" "$root"

# Each icon is a PNG of the size its directory names.
for icon in "$root"/usr/share/icons/hicolor/*/apps/kr9-reverb.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  file "$icon" | grep -q "PNG image data, ${size/x/ x }, 8-bit/color RGBA" || fail "$icon: $(file -b "$icon")"
done

# The binaries carry no symbol tables; the bundles' modules are not executable.
while IFS= read -r -d '' object; do
  readelf -S "$object" | grep -q '\.symtab' && fail "${object#"$root"} is not stripped"
done < <(find "$root" -type f \( -path '*/bin/*' -o -name '*.so' \) -print0)

# The changelog's newest entry is this version, and the man pages are what
# man reads.
zcat "$root/usr/share/doc/kr9-reverb/changelog.gz" | cmp -s - "$changelog" || fail "changelog.gz is not packaging/changelog"
head -n 1 "$changelog" | grep -q "^kr9-reverb ($version) " || fail "packaging/changelog has no entry for $version on top"
for page in kr9 kr9-reverb; do
  text=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>&1)
  grep -q "^NAME" <<<"$text" || fail "man page $page: $text"
done
MANWIDTH=80 man -l "$root/usr/share/man/man1/kr9.1.gz" | grep -q -- "--plugin" || fail "kr9's man page lacks its options"

[ "$failures" -eq 0 ] && echo "package contents: all checks passed"
exit $((failures > 0))
