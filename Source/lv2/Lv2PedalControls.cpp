/*
 * Turns port floats into values the parameters can hold and puts them where the processor reads
 * them. The constructor looks up each control's two pointers by ID once; apply sends a port value
 * through legalValue and stores the result through both, and current reads the raw one.
 */
#include "Lv2PedalControls.h"

#include <cmath>

namespace kr9lv2
{
PedalControls::PedalControls (juce::AudioProcessorValueTreeState& parameters) : state (parameters)
{
    for (uint32_t i = 0; i < numPedalControls; ++i)
    {
        slots[i].parameter = state.getParameter (pedalParameterIds[i]);
        slots[i].rawValue = state.getRawParameterValue (pedalParameterIds[i]);
        jassert (slots[i].parameter != nullptr && slots[i].rawValue != nullptr);
    }
}

std::optional<float> PedalControls::legalValue (const juce::RangedAudioParameter& parameter, float portValue) noexcept
{
    // Tested first: comparisons with NaN are false, so the clamp below would let it through.
    if (std::isnan (portValue))
        return std::nullopt;

    const auto& range = parameter.getNormalisableRange();
    const auto clamped = juce::jlimit (range.start, range.end, portValue);
    // Through the parameter's own mapping, so the value lands on its grid
    // exactly as a VST3 or CLAP host's value does.
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (clamped));
}

void PedalControls::apply (uint32_t control, float portValue) noexcept
{
    if (control >= numPedalControls)
        return;

    auto& slot = slots[control];
    const auto plain = legalValue (*slot.parameter, portValue);
    if (! plain.has_value())
        return;

    // setValue calls no listener, so the raw value has to be stored by hand.
    slot.parameter->setValue (slot.parameter->convertTo0to1 (*plain));
    slot.rawValue->store (*plain);
}

float PedalControls::current (uint32_t control) const noexcept
{
    return control < numPedalControls ? slots[control].rawValue->load() : 0.0f;
}

} // namespace kr9lv2
