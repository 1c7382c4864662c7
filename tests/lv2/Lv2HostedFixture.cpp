#include "Lv2HostedFixture.h"

#include "HostedFixture.h"

namespace kr9lv2test
{
juce::File builtLv2Bundle() { return juce::File (KR9_LV2_BUNDLE); }

juce::File builtVst3Bundle() { return kr9test::builtBundle(); }

std::unique_ptr<kr9host::LoadedPlugin> loadBuilt (const juce::File& bundle, double sampleRate, int blockSize)
{
    juce::String error;
    auto loaded = kr9host::loadBundle (bundle, sampleRate, blockSize, error);
    EXPECT_NE (loaded, nullptr) << error;
    return loaded;
}

juce::AudioProcessorParameter* parameterById (juce::AudioProcessor& plugin, const juce::String& id)
{
    const auto vst3Id = kr9test::vst3ParameterId (id);
    const auto lv2Id = "sym:" + id;

    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == vst3Id || hosted->getParameterID() == lv2Id)
                return parameter;

    return nullptr;
}

float valueOf (juce::AudioProcessor& plugin, const juce::String& id)
{
    auto* parameter = parameterById (plugin, id);
    return parameter != nullptr ? parameter->getValue() : -1.0f;
}

void runOneBlock (juce::AudioProcessor& plugin, int blockSize)
{
    juce::AudioBuffer<float> silence (plugin.getTotalNumInputChannels(), blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (silence, midi);
}
} // namespace kr9lv2test
