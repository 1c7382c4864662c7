#pragma once

#include <ClapPlugin.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <functional>

// One CLAP parameter as the framework's hosted parameter: the normalised
// value maps linearly onto the plug-in's plain range (rounded for stepped
// ones), and a change waits in `pending` until the owner sends it on.
namespace kr9host
{
class ClapParameter final : public juce::AudioPluginInstance::HostedParameter
{
public:
    ClapParameter (kr9clap::ClapPlugin& plugin, kr9clap::ParamInfo info, std::function<void()> changed);

    const kr9clap::ParamInfo& info() const noexcept { return parameterInfo; }
    double plainFor (float normalised) const noexcept;
    float normalisedFor (double plain) const noexcept;

    // Set by the plug-in's own report (an output event, a rescan): the value
    // changes and listeners hear of it, but nothing is sent back.
    void takeFromPlugin (double plain);

    // The change to send the plug-in, if any since the last call.
    bool takePending (double& plain) noexcept;

    float getValue() const override { return value.load(); }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return normalisedFor (parameterInfo.defaultValue); }
    juce::String getName (int maximumLength) const override;
    juce::String getLabel() const override { return {}; }
    juce::String getText (float normalised, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    int getNumSteps() const override;
    bool isDiscrete() const override { return stepped(); }
    bool isBoolean() const override { return stepped() && std::abs (parameterInfo.maxValue - parameterInfo.minValue - 1.0) < 1.0e-9; }
    bool isAutomatable() const override { return (parameterInfo.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0; }
    juce::String getParameterID() const override { return juce::String (parameterInfo.id); }

private:
    bool stepped() const noexcept { return (parameterInfo.flags & CLAP_PARAM_IS_STEPPED) != 0; }

    kr9clap::ClapPlugin& plugin;
    const kr9clap::ParamInfo parameterInfo;
    std::function<void()> onChange;
    std::atomic<float> value { 0.0f };
    std::atomic<bool> pending { false };
};
} // namespace kr9host
