#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The raw value the plug-in's audio thread reads after a host sets a control
// to `natural` on its 0..1 range: the same parameter type and range as the
// plug-in's, so the same clamping and snapping to the 0.001 grid happen here.
namespace kr9test
{
inline float rawValueFor (float natural)
{
    juce::AudioParameterFloat parameter (juce::ParameterID { "probe", 1 }, "Probe",
                                         juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f, false), 0.5f);
    auto& asHostSees = static_cast<juce::AudioProcessorParameter&> (parameter);
    asHostSees.setValue (parameter.convertTo0to1 (natural));
    return parameter.get();
}
} // namespace kr9test
