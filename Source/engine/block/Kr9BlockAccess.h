#pragma once

#include "Kr9Channel.h"

#include <algorithm>

// What the block steps reach inside a channel. Lines are numbered as the
// kernels number them: the eight combs, then the four all-passes.
struct Kr9BlockAccess
{
    static Kr9DelayLine& line (Kr9Channel& ch, int i) noexcept
    {
        return ch.lines[(std::size_t) i];
    }

    static int& position (Kr9Channel& ch, int i) noexcept
    {
        return ch.lineIndices[(std::size_t) i];
    }

    // Every line is at least this long: a shorter run wraps each at most once.
    static int shortestLine (const Kr9Channel& ch) noexcept { return ch.shortestLine; }
    static int shortestComb (const Kr9Channel& ch) noexcept { return ch.shortestComb; }

    // Every line's position and size, in line order.
    static int* positions (Kr9Channel& ch) noexcept { return ch.lineIndices.data(); }
    static const int* sizes (const Kr9Channel& ch) noexcept { return ch.lineSizes.data(); }

    static float* filterStates (Kr9Channel& ch) noexcept { return ch.combFilterStates.data(); }
    static float& smoothedDecay (Kr9Channel& ch) noexcept { return ch.smoothedDecay; }
    static float& smoothedTone (Kr9Channel& ch) noexcept { return ch.smoothedTone; }
    static float& smoothedLevel (Kr9Channel& ch) noexcept { return ch.smoothedLevel; }

    // Samples since a line last took anything but +0 (at least).
    static void noteWrites (Kr9Channel& ch, bool wroteNonZero, int length) noexcept
    {
        ch.zeroWriteRun = wroteNonZero ? 0 : std::min (ch.zeroWriteRun + length, Kr9Channel::zeroWriteRunCap);
    }

    static float smoothingCoefficient (Kr9Channel& ch, float sampleRate) noexcept { return ch.smoothingCoefficient (sampleRate); }

    static float processSample (Kr9Channel& ch, float x, float decay, float tone, float level, float coefficient) noexcept
    {
        return ch.processSample (x, decay, tone, level, coefficient);
    }
};
