/*
 * Converts between the framework's 0 to 1 value and a CLAP parameter's plain range, and carries
 * changes both ways. A change from the framework is stored, marked pending and announced through
 * onChange, and the owner collects it with takePending. A value from the plug-in is stored and
 * passed to listeners without the mark, so it is not echoed back.
 */
#include "ClapParameter.h"

#include <cmath>

namespace kr9host
{
ClapParameter::ClapParameter (kr9clap::ClapPlugin& pluginIn, kr9clap::ParamInfo infoIn, std::function<void()> changed)
    : plugin (pluginIn), parameterInfo (std::move (infoIn)), onChange (std::move (changed))
{
    value.store (normalisedFor (plugin.paramValue (parameterInfo.id).value_or (parameterInfo.defaultValue)));
}

double ClapParameter::plainFor (float normalised) const noexcept
{
    const auto span = parameterInfo.maxValue - parameterInfo.minValue;
    const auto plain = parameterInfo.minValue + span * (double) juce::jlimit (0.0f, 1.0f, normalised);
    // A stepped range of 0 to 3 at 0.5 gives 1.5, which rounds to 2.
    return stepped() ? std::round (plain) : plain;
}

float ClapParameter::normalisedFor (double plain) const noexcept
{
    const auto span = parameterInfo.maxValue - parameterInfo.minValue;
    // The negated test also catches a NaN span, so the division below only sees a positive one.
    if (! (span > 0.0))
        return 0.0f;
    return (float) juce::jlimit (0.0, 1.0, (plain - parameterInfo.minValue) / span);
}

void ClapParameter::takeFromPlugin (double plain)
{
    value.store (normalisedFor (plain));
    sendValueChangedMessageToListeners (value.load());
}

bool ClapParameter::takePending (double& plain) noexcept
{
    // The flag is cleared before the value is read, and setValue writes them in the opposite
    // order, so a change racing with this call is sent again rather than lost.
    if (! pending.exchange (false))
        return false;
    plain = plainFor (value.load());
    return true;
}

void ClapParameter::setValue (float newValue)
{
    value.store (juce::jlimit (0.0f, 1.0f, newValue));
    pending.store (true);
    onChange();
}

juce::String ClapParameter::getName (int maximumLength) const
{
    return juce::String::fromUTF8 (parameterInfo.name.c_str()).substring (0, maximumLength);
}

juce::String ClapParameter::getText (float normalised, int maximumLength) const
{
    const auto plain = plainFor (normalised);
    const auto text = plugin.valueToText (parameterInfo.id, plain);
    return (text.has_value() ? juce::String::fromUTF8 (text->c_str()) : juce::String (plain, 3)).substring (0, maximumLength);
}

float ClapParameter::getValueForText (const juce::String& text) const
{
    const auto plain = plugin.textToValue (parameterInfo.id, text.toStdString());
    return normalisedFor (plain.has_value() ? *plain : text.getDoubleValue());
}

int ClapParameter::getNumSteps() const
{
    if (! stepped())
        return AudioProcessorParameter::getNumSteps();
    return juce::jmax (2, (int) std::llround (parameterInfo.maxValue - parameterInfo.minValue) + 1);
}
} // namespace kr9host
