#pragma once

#include <cstdint>

// The port indices of both plug-ins, as dsp.ttl declares them: the control
// ports first and the same in each, so one UI serves both, then the audio
// ports (two in and two out for stereo, one each for mono).
namespace kr9lv2
{
enum ControlPortIndex : uint32_t
{
    decayPort = 0,
    tonePort,
    levelPort,
    bypassPort,  // the footswitch
    enabledPort, // the host's own bypass (lv2:enabled)
};

// The ports that are the processor's parameters, and those parameters' IDs
// in port order.
constexpr uint32_t numPedalControls = 4;
constexpr const char* pedalParameterIds[numPedalControls] { "decay", "tone", "level", "bypass" };

constexpr uint32_t firstAudioPort = 5;

struct AudioPorts
{
    int numChannels; // 2 or 1

    uint32_t input (int channel) const noexcept { return firstAudioPort + (uint32_t) channel; }
    uint32_t output (int channel) const noexcept { return firstAudioPort + (uint32_t) (numChannels + channel); }
    uint32_t end() const noexcept { return firstAudioPort + 2u * (uint32_t) numChannels; }
};
} // namespace kr9lv2
