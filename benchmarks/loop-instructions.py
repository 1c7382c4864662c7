#!/usr/bin/env python3
"""Instructions per trip of the steady stereo kernel loop, from GCC's -S output.

The kernels' main loop (runStretch<2, true>: both channels, settled controls)
runs one group of eight stereo samples per trip, with an inner loop over its
two half-groups (four samples each). Counted along the path a trip takes when
no line wraps: from the loop's head to its backward branch once, the inner
loop's body twice; labels and directives are not instructions. The count is
the compiler's, not a timing: it lets a kernel of one instruction set be set
beside another's before a machine of each is at hand.

    loop-instructions.py ASSEMBLY.s   (prints the count and the mnemonics)
"""
import collections
import re
import sys

FUNCTION = "_ZN12_GLOBAL__N_110runStretchILm2ELb1EEEvP10Kr9Stretchi"
BRANCH = re.compile(r"^\t(b|bne|beq|jmp|jne|je)\t(\.L\w+)$")


def instructions(lines):
    return [l.split()[0] for l in lines if l.startswith("\t") and not l.startswith("\t.")]


def main(path):
    text = open(path).read().split("\n")
    start = text.index(FUNCTION + ":")
    end = next(i for i in range(start, len(text)) if text[i].startswith("\t.size\t" + FUNCTION))
    labels = {m.group(1): i for i in range(start, end) if (m := re.match(r"^(\.L\w+):", text[i]))}
    # Backward branches: (head, branch) line pairs.
    loops = [(labels[m.group(2)], i) for i in range(start, end)
             if (m := BRANCH.match(text[i])) and m.group(2) in labels and labels[m.group(2)] < i]
    # The group loop holds exactly one other loop, the half-groups'.
    for head, back in loops:
        inner = [(h, b) for h, b in loops if head < h and b < back]
        if len(inner) == 1:
            body = text[head:back + 1]
            half = text[inner[0][0]:inner[0][1] + 1]
            tally = collections.Counter(instructions(body)) + collections.Counter(instructions(half))
            print(f"{sum(tally.values())} instructions per group of eight stereo samples")
            print(" ".join(f"{k}:{v}" for k, v in tally.most_common()))
            return 0
    print("no group loop with one half-group loop inside found", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
