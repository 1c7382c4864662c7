#pragma once

#include "Lv2Ports.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <optional>

namespace kr9lv2
{
// The processor's four parameters as the pedal's control ports.
class PedalControls
{
public:
    explicit PedalControls (juce::AudioProcessorValueTreeState& parameters);

    // The value a port value sets a parameter to, as the VST3 and CLAP
    // versions set it: clamped to the range (infinities to its ends) and
    // snapped to the parameter's grid (0.001, or off/on). Nothing for NaN,
    // which keeps the current value.
    static std::optional<float> legalValue (const juce::RangedAudioParameter& parameter, float portValue) noexcept;

    // Sets a control from its port's value. Real-time safe: the parameter's
    // own value and the raw value the processor reads are stored, nothing
    // else (no listener, no lock, no message).
    void apply (uint32_t control, float portValue) noexcept;

    // The value the processor runs with.
    float current (uint32_t control) const noexcept;

    juce::RangedAudioParameter& parameter (uint32_t control) const noexcept { return *slots[control].parameter; }

private:
    struct Slot
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* rawValue = nullptr;
    };

    juce::AudioProcessorValueTreeState& state;
    std::array<Slot, numPedalControls> slots {};
};
} // namespace kr9lv2
