#pragma once

#include "Kr9DelayLine.h"
#include "Kr9ExactlyEqual.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// One channel's reverb network: eight damped feedback combs in parallel into
// four all-passes in series, the wet signal scaled by the level and added to
// the dry input, then a soft clipper. Plain C++: no framework, no threads.
class Kr9Channel
{
public:
    static constexpr int numCombs = 8;
    static constexpr int numAllpasses = 4;
    static constexpr int numLines = numCombs + numAllpasses;

    // Reference lengths at 44.1 kHz for channel index 0; index 1 adds the spread.
    static constexpr std::array<int, numCombs> combReferenceLengths { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    static constexpr std::array<int, numAllpasses> allpassReferenceLengths { 556, 441, 341, 225 };
    static constexpr int stereoSpread = 23;
    static constexpr int minimumLength = 16;

    // The length in samples of a line with the given reference length.
    static int delayLength (int referenceLength, double sampleRate, int channelIndex);

    // Sizes and silences every line; may allocate.
    void prepare (double sampleRate, int channelIndex);

    // Silences every line and comb filter without resizing; never allocates.
    void reset();

    // One input sample in, one output sample out. Prepares itself as index 0
    // on first use.
    float process (float input, float decay, float tone, float level, float sampleRate);

    // The same as calling process on every sample in turn, in place, only
    // faster; except that a channel whose input or output turned infinite or
    // not a number in the block is silenced at its end, so that it recovers.
    void processBlock (float* samples, int numSamples, float decay, float tone, float level, float sampleRate);

    // Two independent channels at once (left and right), each exactly as its
    // own processBlock; running both together hides each one's feedback latency.
    static void processPair (Kr9Channel& left, float* leftSamples, Kr9Channel& right, float* rightSamples,
                             int numSamples, float decay, float tone, float level, float sampleRate);

    // Which vector code the block methods use. All give identical results;
    // the widest one the CPU has is chosen at start-up. Each exists on its
    // own architecture only: SSE2, AVX and AVX-512 on x86-64, NEON on AArch64.
    enum class Kernel { sse2, avx, avx512, neon };
    static bool kernelAvailable (Kernel kernel) noexcept;
    static Kernel activeKernel() noexcept;
    static void selectKernel (Kernel kernel) noexcept;

    bool isPrepared() const noexcept { return ! lines[0].empty(); }
    int combLength (int comb) const noexcept { return (int) lines[(std::size_t) comb].size(); }
    int allpassLength (int allpass) const noexcept { return (int) lines[(std::size_t) (numCombs + allpass)].size(); }
    int combPosition (int comb) const noexcept { return lineIndices[(std::size_t) comb]; }
    int allpassPosition (int allpass) const noexcept { return lineIndices[(std::size_t) (numCombs + allpass)]; }
    float getSmoothedDecay() const noexcept { return smoothedDecay; }
    float getSmoothedTone() const noexcept { return smoothedTone; }
    float getSmoothedLevel() const noexcept { return smoothedLevel; }

    static float softClip (float y) noexcept;

    // True when every line and filter state is known to hold +0 (the tail
    // has died away, or nothing was played since the last reset): then a
    // silent block leaves it so, and the block methods only step positions
    // and smoothers on. Known from what the block methods wrote, never by
    // reading the lines; per-sample process() calls forget it.
    bool holdsOnlyZeros() const noexcept
    {
        // While sound is playing the count alone answers.
        if (zeroWriteRun < longestLine || ! isPrepared())
            return false;
        std::uint32_t states = 0;
        for (const float v : combFilterStates)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &v, sizeof bits);
            states |= bits;
        }
        return states == 0;
    }

private:
    friend struct Kr9BlockAccess;

    // The coefficient depends only on the rate argument: the last one is kept.
    // Bit-compare so that a NaN rate is recomputed rather than matched.
    float smoothingCoefficient (float sampleRate) noexcept
    {
        return coefficientValid && kr9ExactlyEqual (coefficientRate, sampleRate) ? coefficient : updateCoefficient (sampleRate);
    }
    float updateCoefficient (float sampleRate) noexcept;
    float processSample (float x, float decay, float tone, float level, float coefficient) noexcept;

    // The eight combs, then the four all-passes, as the kernels number them.
    std::array<Kr9DelayLine, numLines> lines;
    std::array<int, numLines> lineIndices {};
    std::array<int, numLines> lineSizes {}; // each line's size(), side by side for the block steps
    std::array<float, numCombs> combFilterStates {};
    float smoothedDecay = 0.5f;
    float smoothedTone = 0.6f;
    float smoothedLevel = 0.5f;

    // Samples since a line last took anything but +0, at least (capped);
    // once it covers the longest line, every line holds +0.
    static constexpr int zeroWriteRunCap = 1 << 30;
    int zeroWriteRun = 0;
    int longestLine = 0;
    int shortestLine = 0;
    int shortestComb = 0;

    float coefficientRate = 0.0f;
    float coefficient = 0.0f;
    bool coefficientValid = false;
};
