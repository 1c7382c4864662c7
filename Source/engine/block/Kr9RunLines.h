#pragma once

// Steps: point a run at every line, mark the groups where lines wrap, and
// step the positions on after it.
#include "block/Kr9BlockAccess.h"
#include "block/Kr9FourInts.h"
#include "kernels/Kr9StretchKernel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kr9block
{
constexpr int groupSize = Kr9Stretch::groupSize;
// Settled controls stay settled for the rest of the block: one run covers up
// to this many samples.
constexpr int settledRun = 4096;

static_assert (settledRun <= Kr9Stretch::maxSamples, "the kernels size their stores for the longest run");
static_assert (Kr9Channel::minimumLength >= 2 * groupSize, "a group must not read what it writes");
static_assert (Kr9DelayLine::mirrorLength >= groupSize, "a group that runs over a line's end needs its mirror");
static_assert (Kr9Stretch::numLines % 4 == 0, "the position steps take four lines at a time");

// A word per group of the longest run.
using WrapWords = std::uint32_t[settledRun / groupSize];
static_assert (settledRun / groupSize % 4 == 0, "wrap words are cleared four at a time");

// Points the run at every line's current position and marks, each time a
// line's end falls inside the run, the group that holds the line's last
// sample: it mirrors the line before and wraps it after. Where the end falls
// on a group boundary the mirror changes nothing but costs no test. A line
// that ends with the run needs nothing: its position steps on past it.
inline void openLines (Kr9Channel& ch, Kr9Stretch& s, std::uint32_t* wraps, int length) noexcept
{
    // Cleared four words at a time. The empty statement keeps the compiler
    // from turning the loop back into a string store, whose start-up costs
    // more than the few words of a short run.
    for (int g = 0; g < length / groupSize; g += 4)
    {
        four::storeZeros (wraps + g);
        asm volatile ("");
    }
    const int* positions = Kr9BlockAccess::positions (ch);
    const int* sizes = Kr9BlockAccess::sizes (ch);
    for (int i = 0; i < Kr9Stretch::numLines; ++i)
    {
        float* start = Kr9BlockAccess::line (ch, i).data();
        s.lines[i] = start + positions[i];
        s.lineStarts[i] = start;
    }
    s.lineLengths = sizes;
    s.shortestComb = Kr9BlockAccess::shortestComb (ch);
    s.wraps = wraps;

    // Sample first[i] of the run is line i's first again; four lines at a time.
    int first[Kr9Stretch::numLines];
    std::uint32_t wrapping = 0;
    const four::Ints runLength = four::splat (length);
    for (int i = 0; i < Kr9Stretch::numLines; i += 4)
    {
        const four::Ints f = four::sub (four::load (sizes + i), four::load (positions + i));
        four::store (first + i, f);
        wrapping |= four::laneBits (four::less (f, runLength)) << i;
    }

    // Only the lines that wrap are visited: a few per run, none in most
    // short runs.
    for (std::uint32_t lines = wrapping; lines != 0; lines &= lines - 1)
    {
        const int i = __builtin_ctz (lines);
        for (int t = first[i]; t < length; t += sizes[i])
            wraps[(unsigned) (t - 1) / groupSize] |= 1u << i;
    }
}

// Every line's position moves on by the run's length, four lines at a time.
// The one wrap of a line longer than the run is a select, as whether it
// happens changes from block to block; a line the run goes round more than
// once, which stays so from block to block, takes a division after that.
inline void stepPositions (Kr9Channel& ch, int length) noexcept
{
    int* positions = Kr9BlockAccess::positions (ch);
    const int* sizes = Kr9BlockAccess::sizes (ch);
    const four::Ints runLength = four::splat (length);
    for (int i = 0; i < Kr9Stretch::numLines; i += 4)
    {
        const four::Ints size = four::load (sizes + i);
        const four::Ints moved = four::add (four::load (positions + i), runLength);
        const four::Ints notRound = four::less (moved, size);
        four::store (positions + i, four::sub (moved, four::unlessMask (notRound, size)));
    }

    if (length < Kr9BlockAccess::shortestLine (ch))
        return;
    for (int i = 0; i < Kr9Stretch::numLines; ++i)
        if (positions[i] >= sizes[i])
            positions[i] %= sizes[i];
}
} // namespace kr9block
