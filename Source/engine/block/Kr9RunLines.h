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

// A word per group of the longest run, and a spare per line.
using WrapWords = std::uint32_t[settledRun / groupSize + Kr9Stretch::numLines];

// Marks, each time line i's end falls inside the run, the group that holds
// the line's last sample: it mirrors the line before and wraps it after.
// Where the end falls on a group boundary the mirror changes nothing but
// costs no test.
inline void markWraps (std::uint32_t* wraps, int i, int size, int at, int length) noexcept
{
    // Sample t of the run is the first at the line's start again. The first
    // time is marked without a branch (a run without it marks a spare word
    // of its own past the run's, so that lines do not wait on each other's
    // marks), as whether it falls inside the run changes from run to run. A
    // line that ends with the run needs nothing: the position steps on past it.
    const int spare = length / groupSize;
    const std::uint32_t bit = 1u << i;
    const int first = size - at;
    const int inside = first < length;
    wraps[spare + i + ((first - 1) / groupSize - spare - i) * inside] |= bit;
    if (size < length)
        for (int t = first + size; t < length; t += size)
            wraps[(t - 1) / groupSize] |= bit;
}

// Points the run at every line's current position and marks its wraps.
inline void openLines (Kr9Channel& ch, Kr9Stretch& s, std::uint32_t* wraps, int length) noexcept
{
    std::fill_n (wraps, length / groupSize + Kr9Stretch::numLines, 0u);
    for (int i = 0; i < Kr9Stretch::numLines; ++i)
    {
        auto& l = Kr9BlockAccess::line (ch, i);
        const int size = (int) l.size();
        const int at = Kr9BlockAccess::position (ch, i);
        s.lines[i] = l.data() + at;
        s.lineStarts[i] = l.data();
        s.lineLengths[i] = size;
        markWraps (wraps, i, size, at, length);
    }
    s.wraps = wraps;
}

// Every line's position moves on by the run's length. Whether a line goes
// round more than once is the same from block to block, so that test is
// predicted; the single wrap is a conditional move, as whether it happens
// changes from block to block.
inline void stepPositions (Kr9Channel& ch, int length) noexcept
{
    for (int i = 0; i < Kr9Stretch::numLines; ++i)
    {
        const int size = (int) Kr9BlockAccess::line (ch, i).size();
        int& at = Kr9BlockAccess::position (ch, i);
        const int moved = at + length;
        if (size <= length)
            at = moved % size;
        else
            at = moved >= size ? moved - size : moved;
    }
}
} // namespace kr9block
