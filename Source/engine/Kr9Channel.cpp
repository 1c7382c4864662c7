/*
 * Sizes the delay lines for a sample rate and computes the reverb one sample at a time. Each
 * sample glides the three controls, runs through the parallel combs and then the all-passes in
 * series, and ends in the soft clipper. The block methods promise the same results, so even a
 * reordering of the float arithmetic here can break that match.
 */
#include "Kr9Channel.h"
#include "Kr9Exponential.h"
#include "Kr9Rounding.h"
#include "kernels/Kr9SoftClipLanes.h"
#include "kernels/Kr9StretchKernel.h"

#include <algorithm>
#include <cmath>

int Kr9Channel::delayLength (int referenceLength, double sampleRate, int channelIndex)
{
    const double ratio = sampleRate / 44100.0;
    const double exact = (double) referenceLength * ratio;
    // At 48 kHz the reference length 1116 gives 1214.69, rounded to 1215, and channel index 1
    // makes it 1238. A NaN fails both comparisons and becomes -1.
    const double scaled = exact >= 0.0 && exact < 2.0e9 ? kr9RoundedHalfAway (exact) : -1.0;

    // Rates outside any host's range would not fit an int; they end at the floor.
    int n = (scaled >= 0.0 && scaled < 1.0e9) ? (int) scaled : 0;

    if (channelIndex == 1)
        n += stereoSpread;

    return n < minimumLength + 1 ? minimumLength : n;
}

void Kr9Channel::prepare (double sampleRate, int channelIndex)
{
    for (std::size_t c = 0; c < numCombs; ++c)
    {
        lines[c].assign (delayLength (combReferenceLengths[c], sampleRate, channelIndex));
        combFilterStates[c] = 0.0f;
    }

    for (std::size_t a = 0; a < numAllpasses; ++a)
        lines[numCombs + a].assign (delayLength (allpassReferenceLengths[a], sampleRate, channelIndex));
    lineIndices.fill (0);
    for (std::size_t i = 0; i < numLines; ++i)
        lineSizes[i] = (int) lines[i].size();

    smoothedDecay = 0.5f;
    smoothedTone = 0.6f;
    smoothedLevel = 0.5f;
    longestLine = *std::max_element (lineSizes.begin(), lineSizes.end());
    shortestLine = *std::min_element (lineSizes.begin(), lineSizes.end());
    shortestComb = *std::min_element (lineSizes.begin(), lineSizes.begin() + numCombs);
    // The lines are silent now, so the count starts at its cap and holdsOnlyZeros() is true at
    // once.
    zeroWriteRun = zeroWriteRunCap;
}

// Line positions and smoothed controls stay as they are, so the controls do not jump after a
// reset.
void Kr9Channel::reset()
{
    for (auto& line : lines)
        line.clear();

    combFilterStates.fill (0.0f);
    zeroWriteRun = zeroWriteRunCap;
}

float Kr9Channel::softClip (float y) noexcept
{
    const float magnitude = std::abs (y);

    if (magnitude <= 0.85f)
        return y;

    // Finite values take the engine's own tanh, the same on every system;
    // past the saturation point the curve is exactly 1, so the argument stays
    // within the range that tanh is written for. Of an infinity tanh is
    // exactly 1, and of a NaN that NaN, as every C library's tanhf gives them.
    const float t = (std::min (magnitude, kr9clip::saturation) - 0.85f) / 0.15f;
    // For y = 1.0, t is 1 and tanh gives about 0.762, so the result is about 0.964.
    const float curve = std::isfinite (magnitude) ? kr9clip::tanh<kr9clip::ScalarLanes> (t)
                                                  : std::isnan (magnitude) ? (magnitude - 0.85f) / 0.15f : 1.0f;
    const float clipped = 0.85f + 0.15f * curve;
    return y < 0.0f ? -clipped : clipped;
}

// The kernels' way to the exact clipper.
float kr9SoftClip (float y) noexcept { return Kr9Channel::softClip (y); }

float Kr9Channel::updateCoefficient (float sampleRate) noexcept
{
    // One-pole smoothing with a 10 ms time constant: at 44.1 kHz that is 441 samples and a
    // coefficient of about 0.00227.
    coefficient = 1.0f - kr9math::exp (-1.0f / (sampleRate * 0.01f));
    coefficientRate = sampleRate;
    coefficientValid = true;
    return coefficient;
}

float Kr9Channel::process (float x, float decay, float tone, float level, float sampleRate)
{
    if (! isPrepared())
        prepare (sampleRate, 0);

    // What gets written is not checked here, so the lines can no longer be assumed to hold only
    // zeros.
    zeroWriteRun = 0;
    return processSample (x, decay, tone, level, smoothingCoefficient (sampleRate));
}

float Kr9Channel::processSample (float x, float decay, float tone, float level, float a) noexcept
{
    smoothedDecay = (decay - smoothedDecay) * a + smoothedDecay;
    smoothedTone = (tone - smoothedTone) * a + smoothedTone;
    smoothedLevel = (level - smoothedLevel) * a + smoothedLevel;

    // Decay from 0 to 1 gives feedback from 0.7 to 0.97, below 1 so the combs die away; tone from
    // 0 to 1 lowers damping from 0.9 to 0.05.
    const float feedback = smoothedDecay * 0.27f + 0.7f;
    const float damping = (1.0f - smoothedTone) * 0.85f + 0.05f;
    const float combInput = x * 0.5f;

    float sum = 0.0f;

    for (std::size_t c = 0; c < numCombs; ++c)
    {
        auto& line = lines[c];
        int& i = lineIndices[c];
        const float y = line[(std::size_t) i];
        sum += y;
        combFilterStates[c] = y * (1.0f - damping) + combFilterStates[c] * damping;
        // The slot is overwritten only after its old sample was read, which makes the delay
        // exactly the line's length.
        line[(std::size_t) i] = combFilterStates[c] * feedback + combInput;

        if (++i == (int) line.size())
            i = 0;
    }

    float w = sum * 0.2f;

    for (std::size_t p = 0; p < numAllpasses; ++p)
    {
        auto& line = lines[numCombs + p];
        int& i = lineIndices[numCombs + p];
        const float b = line[(std::size_t) i];
        const float out = b - w;
        line[(std::size_t) i] = b * 0.5f + w;

        if (++i == (int) line.size())
            i = 0;

        w = out;
    }

    return softClip (w * smoothedLevel + x);
}
