#pragma once

#include "../unit/LiteralModel.h"
#include "../unit/TestSignals.h"

#include <cstring>
#include <string>
#include <vector>

// Stereo test material for renders through a host, and what the literal model
// makes of it.
namespace kr9test
{
using Stereo = std::vector<std::vector<float>>;

inline Stereo stereoImpulse (int length)
{
    Stereo signal (2, std::vector<float> ((size_t) length, 0.0f));
    signal[0][0] = signal[1][0] = 1.0f;
    return signal;
}

inline Stereo stereoNoise (int length) { return { testSignal (length, 17), testSignal (length, 29) }; }

struct Controls
{
    float decay = 0.5f, tone = 0.6f, level = 0.5f, bypass = 0.0f; // raw values
};

inline Stereo literalRender (Stereo signal, double sampleRate, const Controls& controls)
{
    literal::Processor model;
    model.prepare (sampleRate);
    model.processBlock (signal, controls.decay, controls.tone, controls.level, controls.bypass);
    return signal;
}

// "" when both hold the same bits, otherwise where they first differ.
inline std::string firstDifference (const Stereo& got, const Stereo& want)
{
    if (got.size() != want.size())
        return "channel counts differ";
    for (size_t ch = 0; ch < got.size(); ++ch)
    {
        if (got[ch].size() != want[ch].size())
            return "lengths differ on channel " + std::to_string (ch);
        for (size_t n = 0; n < got[ch].size(); ++n)
            if (std::memcmp (&got[ch][n], &want[ch][n], sizeof (float)) != 0)
                return "channel " + std::to_string (ch) + " sample " + std::to_string (n) + ": " + std::to_string (got[ch][n])
                     + " vs " + std::to_string (want[ch][n]);
    }
    return {};
}
} // namespace kr9test
