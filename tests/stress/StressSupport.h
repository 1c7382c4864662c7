#pragma once

#include "PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

// Small helpers shared by the stress tests: driving the processor the way a
// host does and describing what came out.
namespace stress
{
inline void process (Kr9Processor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

inline void setNatural (Kr9Processor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline bool sameBits (float a, float b)
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}

inline juce::AudioProcessor::BusesLayout layoutOf (int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}

// Empty when every sample is finite, not subnormal and, if a bound is given,
// within it; otherwise where and what the first offending sample is.
inline std::string describeBadSample (const juce::AudioBuffer<float>& buffer, float bound = 0.0f)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            const float s = buffer.getSample (ch, n);
            const bool bad = ! std::isfinite (s) || std::fpclassify (s) == FP_SUBNORMAL
                             || (bound > 0.0f && std::abs (s) > bound);
            if (bad)
                return "channel " + std::to_string (ch) + " sample " + std::to_string (n) + " is " + std::to_string (s);
        }
    }
    return {};
}
} // namespace stress
