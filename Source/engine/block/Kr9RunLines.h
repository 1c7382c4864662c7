#pragma once

// Steps: point a run at every line, mark the groups where lines wrap, and
// step the positions on after it.
#include "block/Kr9BlockAccess.h"
#include "kernels/Kr9StretchKernel.h"

#include <algorithm>
#include <cstdint>

namespace kr9block
{
constexpr int groupSize = Kr9Stretch::groupSize;
// Settled controls stay settled for the rest of the block: one run covers up
// to this many samples.
constexpr int settledRun = 4096;

static_assert (settledRun <= Kr9Stretch::maxSamples, "the kernels size their stores for the longest run");
static_assert (Kr9Channel::minimumLength >= 2 * groupSize, "a group must not read what it writes");
static_assert (Kr9DelayLine::mirrorLength >= groupSize, "a group that runs over a line's end needs its mirror");

// A word per group of the longest run.
using WrapWords = std::uint32_t[settledRun / groupSize];

// Points the run at every line's current position and marks, each time a
// line's end falls inside the run, the group that holds the line's last
// sample: it mirrors the line before and wraps it after. Where the end falls
// on a group boundary the mirror changes nothing but costs no test. A line
// that ends with the run needs nothing: its position steps on past it.
inline void openLines (Kr9Channel& ch, Kr9Stretch& s, std::uint32_t* wraps, int length) noexcept
{
    std::fill_n (wraps, length / groupSize, 0u);
    // Sample first[i] of the run is line i's first again.
    int first[Kr9Stretch::numLines];
    std::uint32_t wrapping = 0;
    for (int i = 0; i < Kr9Stretch::numLines; ++i)
    {
        auto& l = Kr9BlockAccess::line (ch, i);
        const int size = (int) l.size();
        const int at = Kr9BlockAccess::position (ch, i);
        s.lines[i] = l.data() + at;
        s.lineStarts[i] = l.data();
        s.lineLengths[i] = size;
        first[i] = size - at;
        wrapping |= (std::uint32_t) (first[i] < length) << i;
    }
    s.wraps = wraps;

    // Only the lines that wrap are visited: a few per run, none in most
    // short runs.
    for (std::uint32_t lines = wrapping; lines != 0; lines &= lines - 1)
    {
        const int i = __builtin_ctz (lines);
        for (int t = first[i]; t < length; t += s.lineLengths[i])
            wraps[(unsigned) (t - 1) / groupSize] |= 1u << i;
    }
}

// Every line's position moves on by the run's length: at most once round
// when the run is shorter than every line, which the branch predictor
// learns from block to block; the single wrap is a conditional move, as
// whether it happens changes from block to block.
inline void stepPositions (Kr9Channel& ch, int length) noexcept
{
    if (length < Kr9BlockAccess::shortestLine (ch))
    {
        for (int i = 0; i < Kr9Stretch::numLines; ++i)
        {
            const int size = (int) Kr9BlockAccess::line (ch, i).size();
            int& at = Kr9BlockAccess::position (ch, i);
            const int moved = at + length;
            at = moved >= size ? moved - size : moved;
        }
        return;
    }

    for (int i = 0; i < Kr9Stretch::numLines; ++i)
    {
        const int size = (int) Kr9BlockAccess::line (ch, i).size();
        int& at = Kr9BlockAccess::position (ch, i);
        at = (at + length) % size;
    }
}
} // namespace kr9block
