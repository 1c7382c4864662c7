#pragma once

// The eight combs of one or two channels over a stretch of samples in which
// no comb line wraps. Lanes hold the eight combs, so each comb's filter
// recurrence runs in its own lane in the order the network defines; the comb
// sum is added comb 1 to comb 8 exactly as the one-sample path does.
struct Kr9CombBlock
{
    float* lines[8];         // each at its current position; reads, then writes, in place
    float* filterStates;     // the eight one-pole states, updated
    const float* oneMinusDamping;
    const float* damping;
    const float* feedback;
    const float* combInput;
    float* sum;              // out: the raw delayed samples summed per sample, times 0.2 (the all-pass input)
    bool constantControls;   // damping and feedback hold one value for the whole stretch
};

// After the combs: the four all-passes along time over windows that do not
// wrap (w holds the all-pass input and receives the output), then the mix
// and the soft clip, in place on x.
struct Kr9TailBlock
{
    float* allpassLines[4];
    float* w;
    const float* level;
    float* x;
};

// numSamples must be a multiple of 8; numChannels is 1 or 2.
// One set per instruction set; all give identical results.
void kr9RunCombsSse2 (Kr9CombBlock* blocks, int numChannels, int numSamples) noexcept;
void kr9RunCombsAvx (Kr9CombBlock* blocks, int numChannels, int numSamples) noexcept;
void kr9RunCombsAvx512 (Kr9CombBlock* blocks, int numChannels, int numSamples) noexcept;
void kr9RunTailSse2 (const Kr9TailBlock& block, int numSamples) noexcept;
void kr9RunTailAvx (const Kr9TailBlock& block, int numSamples) noexcept;
void kr9RunTailAvx512 (const Kr9TailBlock& block, int numSamples) noexcept;

// The exact clipper, for samples past the knee.
float kr9SoftClip (float y) noexcept;
