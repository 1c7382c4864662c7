#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// One channel's network over a run of samples, in groups of eight. Lanes hold
// the eight combs: each comb's filter recurrence runs in its own lane in the
// order the network defines, while the comb sum (added comb 1 to comb 8), the
// all-passes and the mix run along time, a group at a time. A group reads
// every line before it writes any, which is exact because no line is shorter
// than two groups.
struct Kr9Stretch
{
    static constexpr int numLines = 12; // the eight combs, then the four all-passes
    static constexpr int groupSize = 8;
    static constexpr int maxSamples = 4096; // the longest run

    float* lines[numLines];         // line + n addresses the run's sample n; stepped back on wraps
    float* lineStarts[numLines];
    const int* lineLengths;         // the channel's own line sizes, numLines of them
    int shortestComb;               // the shortest of the first eight
    // One word per group, bit i set where line i's end falls in the group or
    // at its end: before the group the line's first samples are copied past
    // its end, so the group can run over it, and after it they are copied
    // back and the line steps back by its length. Both steps test the same
    // word, so once a group's first test has gone one way the second is no
    // surprise to the branch predictor.
    const std::uint32_t* wraps;
    float* filterStates;            // the eight one-pole states, updated
    const float* oneMinusDamping;
    const float* damping;
    const float* feedback;
    const float* level;
    float* samples;                 // in: the input; out: the soft-clipped output
    bool constantControls;          // damping, feedback and level hold their first value throughout
    bool sawNonFinite;              // out: set when a mixed sample was infinite or not a number
};

// Internal linkage: each instruction set's kernel compiles its own copy.
static inline void kr9MirrorLines (Kr9Stretch& s, std::uint32_t word) noexcept
{
    constexpr std::size_t bytes = sizeof (float) * Kr9Stretch::groupSize;
    for (std::uint32_t lines = word; lines != 0; lines &= lines - 1)
    {
        const int i = __builtin_ctz (lines);
        std::memcpy (s.lineStarts[i] + s.lineLengths[i], s.lineStarts[i], bytes);
    }
}

static inline void kr9WrapLines (Kr9Stretch& s, std::uint32_t word) noexcept
{
    constexpr std::size_t bytes = sizeof (float) * Kr9Stretch::groupSize;
    for (std::uint32_t lines = word; lines != 0; lines &= lines - 1)
    {
        const int i = __builtin_ctz (lines);
        std::memcpy (s.lineStarts[i], s.lineStarts[i] + s.lineLengths[i], bytes);
        s.lines[i] -= s.lineLengths[i];
    }
}

// numSamples is a multiple of 8; numChannels is 1 or 2. One set per
// instruction set, each built for its own architecture only (SSE2, AVX and
// AVX-512 on x86-64, NEON on AArch64); all give identical results.
void kr9RunStretchSse2 (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept;
void kr9RunStretchAvx (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept;
void kr9RunStretchAvx512 (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept;
void kr9RunStretchNeon (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept;

// Every bit of n samples or-ed together (0 for n samples of +0), read at
// each instruction set's width.
std::uint32_t kr9OrOfBitsSse2 (const float* samples, int n) noexcept;
std::uint32_t kr9OrOfBitsAvx (const float* samples, int n) noexcept;
std::uint32_t kr9OrOfBitsAvx512 (const float* samples, int n) noexcept;
std::uint32_t kr9OrOfBitsNeon (const float* samples, int n) noexcept;

// The exact clipper, for samples that are not finite.
float kr9SoftClip (float y) noexcept;

// After a run whose mix held an infinity or a NaN: those samples through the
// scalar clipper, one at a time, noted in sawNonFinite.
static inline void kr9ClipNonFinite (float* samples, int numSamples, bool& sawNonFinite) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
        {
            sawNonFinite = true;
            samples[i] = kr9SoftClip (samples[i]);
        }
}

// Each kernel's vector clipper alone, in place over finite samples (a
// multiple of 16), so that tests can hold it to the scalar one.
void kr9SoftClipSse2 (float* samples, int numSamples) noexcept;
void kr9SoftClipAvx (float* samples, int numSamples) noexcept;
void kr9SoftClipAvx512 (float* samples, int numSamples) noexcept;
void kr9SoftClipNeon (float* samples, int numSamples) noexcept;
