#pragma once

// One channel's network over a stretch of samples no longer than any of its
// lines, so every delayed read sees a value written before the stretch began.
// Lanes hold the eight combs: each comb's filter recurrence runs in its own
// lane in the order the network defines, while the comb sum (added comb 1 to
// comb 8), the all-passes and the mix run along time. Nothing here depends on
// the recurrence but the comb writes, so the two overlap.
struct Kr9Stretch
{
    float* combLines[8];     // each at its current position, contiguous for the stretch
    float* allpassLines[4];  // likewise
    float* filterStates;     // the eight one-pole states, updated
    const float* oneMinusDamping;
    const float* damping;
    const float* feedback;
    const float* level;
    float* samples;          // in: the input; out: the soft-clipped output
    bool constantControls;   // damping, feedback and level hold their first value throughout
    bool sawNonFinite;       // out: set when a mixed sample was infinite or not a number
};

// numSamples is a multiple of 8; numChannels is 1 or 2. One set per
// instruction set; all give identical results.
void kr9RunStretchSse2 (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept;
void kr9RunStretchAvx (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept;
void kr9RunStretchAvx512 (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept;

// The exact clipper, for samples past the knee.
float kr9SoftClip (float y) noexcept;
