#!/usr/bin/env bash
# No fused multiply-add in the engine or the literal model: a fused a * b + c
# rounds once where the network's definition rounds twice, so one such
# instruction changes the sound's bits. GCC fuses by default where the
# architecture has the instruction (AArch64 always, x86-64 with AVX-512);
# the build's -ffp-contract=off must reach every file of these archives.
#   no-fused-multiply-add.sh OBJDUMP ARCHIVE...
set -uo pipefail
objdump=$1
shift
listing=$("$objdump" -d --no-show-raw-insn "$@") || { echo "FAIL: $objdump could not read $*"; exit 1; }
fused=$(grep -P '\t(fn?m(add|sub)|fml[as]|vfn?m(add|sub)\w*)\s' <<<"$listing")
if [ -n "$fused" ]; then
  echo "FAIL: fused multiply-adds in $*:"
  head -n 20 <<<"$fused"
  exit 1
fi
echo "no fused multiply-add among $(grep -cP '^\s+[0-9a-f]+:\t' <<<"$listing") instructions of $*"
