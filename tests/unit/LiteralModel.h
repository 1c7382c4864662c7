#pragma once

#include <vector>

// A deliberately plain model of the reverb, written straight from the
// definition of the network: modulo wraps, one exponential per sample, no
// caching, no blocking. Every faster path must match it bit for bit.
namespace literal
{
struct Channel
{
    std::vector<float> comb[8];
    std::vector<float> allpass[4];
    int combPos[8] {};
    int allpassPos[4] {};
    float filterState[8] {};
    float decay = 0.5f, tone = 0.6f, level = 0.5f;

    static int length (int reference, double rate, int channelIndex);
    void prepare (double rate, int channelIndex);
    void reset();
    float process (float x, float decayTarget, float toneTarget, float levelTarget, float rate);
};

// The processor's block logic around two channels: bypass memory, resume
// reset, channels 0 and 1 processed, the rest untouched.
struct Processor
{
    Channel channels[2];
    double rate = 44100.0;
    bool wasBypassed = false;

    void prepare (double sampleRate);
    void processBlock (std::vector<std::vector<float>>& block, float decay, float tone, float level, float bypass);

private:
    void processBlockFlushingDenormals (std::vector<std::vector<float>>& block, float decay, float tone, float level, float bypass);
};
} // namespace literal
