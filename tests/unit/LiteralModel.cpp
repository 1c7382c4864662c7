/*
 * Runs a reverb one sample at a time: eight damped feedback combs in parallel, then four allpasses
 * in series, mixed with the dry input and soft-limited above 0.85. The block code hands each
 * sample, with the current targets and rate, to the channel of the same index, which keeps its own
 * delay lines and smoothed values. Preparing sizes those lines and gives channel 1 longer delays.
 */
#include "LiteralModel.h"

#include "ClassicTanh.h"
#include "FlushSubnormals.h"
#include "Kr9Exponential.h"

#include <cmath>

namespace literal
{
namespace
{
const int combReference[8] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
const int allpassReference[4] = { 556, 441, 341, 225 };
} // namespace

// Scales a length given at 44.1 kHz: 1116 at 48 kHz is about 1214.7, so 1215, or 1238 on channel
// 1. The floor of 16 keeps the modulo wraps from dividing by zero.
int Channel::length (int reference, double rate, int channelIndex)
{
    double ratio = rate / 44100.0;
    int n = (int) std::round (reference * ratio);
    if (channelIndex == 1)
        n = n + 23;
    if (n < 17)
        n = 16;
    return n;
}

void Channel::prepare (double rate, int channelIndex)
{
    for (int c = 0; c < 8; c++)
    {
        comb[c] = std::vector<float> ((size_t) length (combReference[c], rate, channelIndex), 0.0f);
        combPos[c] = 0;
        filterState[c] = 0.0f;
    }
    for (int p = 0; p < 4; p++)
    {
        allpass[p] = std::vector<float> ((size_t) length (allpassReference[p], rate, channelIndex), 0.0f);
        allpassPos[p] = 0;
    }
    decay = 0.5f;
    tone = 0.6f;
    level = 0.5f;
}

// Positions and smoothed parameters stay as they are; once every line holds zeros, where a
// position stands no longer matters.
void Channel::reset()
{
    for (int c = 0; c < 8; c++)
        for (size_t i = 0; i < comb[c].size(); i++)
            comb[c][i] = 0.0f;
    for (int p = 0; p < 4; p++)
        for (size_t i = 0; i < allpass[p].size(); i++)
            allpass[p][i] = 0.0f;
    for (int c = 0; c < 8; c++)
        filterState[c] = 0.0f;
}

float Channel::process (float x, float decayTarget, float toneTarget, float levelTarget, float rate)
{
    if (comb[0].empty())
        prepare (rate, 0);

    // The exponential as Debian's C library computes it, on every system
    // (ChannelTests holds it to the C library's where that is glibc).
    float a = 1.0f - kr9math::exp (-1.0f / (rate * 0.01f));
    // Each smoothed value covers the fraction a of its remaining distance per sample, a time
    // constant of 10 ms.
    decay = (decayTarget - decay) * a + decay;
    tone = (toneTarget - tone) * a + tone;
    level = (levelTarget - level) * a + level;

    float g = decay * 0.27f + 0.7f;
    float d = (1.0f - tone) * 0.85f + 0.05f;
    float u = x * 0.5f;

    float sum = 0.0f;
    for (int c = 0; c < 8; c++)
    {
        int i = combPos[c];
        float y = comb[c][(size_t) i];
        sum = sum + y;
        // The low-pass sits inside the loop. With decay at most 1, g is at most 0.97, so the
        // recirculating signal dies away.
        filterState[c] = y * (1.0f - d) + filterState[c] * d;
        comb[c][(size_t) i] = filterState[c] * g + u;
        combPos[c] = (i + 1) % (int) comb[c].size();
    }

    float w = sum * 0.2f;
    for (int p = 0; p < 4; p++)
    {
        int i = allpassPos[p];
        float b = allpass[p][(size_t) i];
        float out = b - w;
        allpass[p][(size_t) i] = b * 0.5f + w;
        allpassPos[p] = (i + 1) % (int) allpass[p].size();
        w = out;
    }

    float y = w * level + x;
    if (std::fabs (y) <= 0.85f)
        return y;
    // The curve leaves 0.85 with tanh's unit slope, so it joins the straight part smoothly, and it
    // levels off at 1.
    float knee = 0.85f + 0.15f * classicTanh ((std::fabs (y) - 0.85f) / 0.15f);
    return y < 0.0f ? -knee : knee;
}

void Processor::prepare (double sampleRate)
{
    rate = sampleRate;
    channels[0].prepare (sampleRate, 0);
    channels[1].prepare (sampleRate, 1);
    wasBypassed = false;
}

void Processor::processBlock (std::vector<std::vector<float>>& block, float decay, float tone, float level, float bypass)
{
    // Subnormals flush to zero and read as zero while a block runs.
    const FlushSubnormals flush;
    processBlockFlushingDenormals (block, decay, tone, level, bypass);
}

void Processor::processBlockFlushingDenormals (std::vector<std::vector<float>>& block, float decay, float tone, float level, float bypass)
{
    if (bypass > 0.5f)
    {
        wasBypassed = true;
        return;
    }
    if (wasBypassed)
    {
        channels[0].reset();
        channels[1].reset();
        wasBypassed = false;
    }
    for (size_t ch = 0; ch < block.size() && ch < 2; ch++)
        for (size_t i = 0; i < block[ch].size(); i++)
            block[ch][i] = channels[ch].process (block[ch][i], decay, tone, level, (float) rate);
}
} // namespace literal
