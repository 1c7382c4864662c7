#!/usr/bin/env bash
# The SSE2 and NEON kernels' steady stereo loop, in instructions per group of
# eight stereo samples as GCC compiles them with the build's flags (Release,
# no fused multiply-add, Debian's hardening): the figure an arm64 board's
# timings can later be read against. Needs g++ for x86-64 and
# aarch64-linux-gnu-g++ (crossbuild-essential-arm64) on amd64, or the reverse
# cross compiler on arm64.
#   bash benchmarks/kernel-loop-instructions.sh
set -euo pipefail
cd "$(dirname "$0")/.."
case "$(uname -m)" in
  x86_64) x86=g++ arm=aarch64-linux-gnu-g++ ;;
  aarch64) x86=x86_64-linux-gnu-g++ arm=g++ ;;
  *) echo "kernel-loop-instructions: run on x86-64 or AArch64" >&2; exit 2 ;;
esac
for compiler in "$x86" "$arm"; do
  command -v "$compiler" >/dev/null || { echo "kernel-loop-instructions: needs $compiler" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=(-std=c++17 -O3 -DNDEBUG -fPIC -ffp-contract=off -fno-fast-math -fstack-protector-strong
       -fstack-clash-protection -D_FORTIFY_SOURCE=2 -ISource/engine)
"$x86" "${flags[@]}" -fcf-protection -S Source/engine/kernels/Kr9StretchKernelSse2.cpp -o "$work/sse2.s"
"$arm" "${flags[@]}" -mbranch-protection=standard -S Source/engine/kernels/Kr9StretchKernelNeon.cpp -o "$work/neon.s"
echo "SSE2 ($("$x86" -dumpfullversion)):"
python3 benchmarks/loop-instructions.py "$work/sse2.s"
echo "NEON ($("$arm" -dumpfullversion)):"
python3 benchmarks/loop-instructions.py "$work/neon.s"
