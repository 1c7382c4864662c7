#pragma once

// Step: a silent block into a network that holds only +0 leaves it so and
// gives +0 out, whatever the controls do within their range; then only the
// positions and smoothers need to move on, exactly as processing it would
// move them.
#include "Kr9ExactlyEqual.h"
#include "block/Kr9BlockAccess.h"
#include "block/Kr9KernelChoice.h"
#include "block/Kr9RunControls.h"
#include "block/Kr9RunLines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kr9block
{
inline std::uint32_t bitsOf (float v) noexcept
{
    std::uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

// Whether n samples are all ±0. Sound is usually found in the first
// eight, so the scan stops there; silence is read through once.
inline bool isSilent (const float* samples, int n) noexcept
{
    std::uint32_t all = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        for (int k = 0; k < 8; ++k)
            all |= bitsOf (samples[i + k]);
        if ((all & 0x7fffffffu) != 0)
            return false;
    }
    for (; i < n; ++i)
        all |= bitsOf (samples[i]);
    return (all & 0x7fffffffu) == 0;
}

// In [+0, 1] (not -0, not a NaN): positive floats order as their bits do.
inline bool inUnitRange (float v) noexcept { return bitsOf (v) <= bitsOf (1.0f); }

// Smoothers and targets in [+0, 1] and a step in [+0, 1] keep every glided
// value there: feedback and damping stay positive and finite and the level
// keeps a clear sign bit, so +0 times each of them is +0 again, and a +0
// network with ±0 input writes +0 and gives +0 + ±0 = +0.
inline bool controlsKeepZerosZero (Kr9Channel& ch, const Targets& t, float a) noexcept
{
    return inUnitRange (a) && inUnitRange (t.decay) && inUnitRange (t.tone) && inUnitRange (t.level)
        && inUnitRange (Kr9BlockAccess::smoothedDecay (ch)) && inUnitRange (Kr9BlockAccess::smoothedTone (ch))
        && inUnitRange (Kr9BlockAccess::smoothedLevel (ch));
}

// The smoothers' n steps, stopping once a step no longer moves them.
inline void glideWithoutStoring (Kr9Channel& ch, int n, const Targets& t, float a) noexcept
{
    float& decay = Kr9BlockAccess::smoothedDecay (ch);
    float& tone = Kr9BlockAccess::smoothedTone (ch);
    float& level = Kr9BlockAccess::smoothedLevel (ch);
    for (int i = 0; i < n; ++i)
    {
        const float d = (t.decay - decay) * a + decay;
        const float o = (t.tone - tone) * a + tone;
        const float l = (t.level - level) * a + level;
        if (kr9ExactlyEqual (d, decay) && kr9ExactlyEqual (o, tone) && kr9ExactlyEqual (l, level))
            return;
        decay = d;
        tone = o;
        level = l;
    }
}

// Takes the whole block when it is silent (±0) in every channel and every
// channel holds only +0; returns false, touching nothing, otherwise.
template <std::size_t N>
bool skipSilentBlock (Kr9Channel* const* channels, float* const* samples, int numSamples,
                      const Targets& t, const float* coefficient, const Kr9KernelEntries& kernel) noexcept
{
    std::uint32_t bits[N];
    for (std::size_t ch = 0; ch < N; ++ch)
        if (! channels[ch]->holdsOnlyZeros() || ! controlsKeepZerosZero (*channels[ch], t, coefficient[ch]))
            return false;
    for (std::size_t ch = 0; ch < N; ++ch)
        if (((bits[ch] = kernel.orOfBits (samples[ch], numSamples)) & 0x7fffffffu) != 0)
            return false;

    for (std::size_t ch = 0; ch < N; ++ch)
    {
        // A -0 in comes out +0.
        if (bits[ch] != 0)
            std::memset (samples[ch], 0, sizeof (float) * (std::size_t) numSamples);
        glideWithoutStoring (*channels[ch], numSamples, t, coefficient[ch]);
        stepPositions (*channels[ch], numSamples);
        Kr9BlockAccess::noteWrites (*channels[ch], false, numSamples);
    }
    return true;
}

// After a run whose input was silent: whether every sample it wrote to the
// lines (the `length` positions from each line's position before the run)
// was +0. A run with sound in certainly wrote sound, and is not scanned.
inline bool runWroteOnlyZeros (Kr9Channel& ch, int length, const Kr9KernelEntries& kernel) noexcept
{
    std::uint32_t all = 0;
    for (int i = 0; i < Kr9Stretch::numLines && all == 0; ++i)
    {
        auto& line = Kr9BlockAccess::line (ch, i);
        const int size = (int) line.size();
        const int at = Kr9BlockAccess::position (ch, i);
        if (length >= size)
            all |= kernel.orOfBits (line.data(), size);
        else
        {
            const int first = std::min (length, size - at);
            all |= kernel.orOfBits (line.data() + at, first) | kernel.orOfBits (line.data(), length - first);
        }
    }
    return all == 0;
}

// After samples processed one by one: whether the last `count` writes to
// every line were all +0.
inline bool lastWritesWereZero (Kr9Channel& ch, int count) noexcept
{
    std::uint32_t all = 0;
    for (int i = 0; i < Kr9Stretch::numLines; ++i)
    {
        auto& line = Kr9BlockAccess::line (ch, i);
        const int size = (int) line.size();
        const int at = Kr9BlockAccess::position (ch, i);
        for (int back = 1; back <= count; ++back)
            all |= bitsOf (line[(std::size_t) ((at - back + size) % size)]);
    }
    return all == 0;
}
} // namespace kr9block
