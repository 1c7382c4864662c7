/*
 * Loads plug-in bundles for the hosted tests, finds their parameters and runs them for a block,
 * all from the host's side. Loading goes through kr9host::loadBundle, and a failure marks the test
 * as failed but still returns null, so callers check the pointer before use. Reading a value
 * builds on the lookup by ID, which tries the VST3 and the LV2 form of the ID.
 */
#include "HostedFixture.h"

namespace kr9test
{
juce::File builtBundle()
{
    // <bundle>/Contents/<arch>-linux/<name>.so, on Windows
    // <bundle>/Contents/x86_64-win/<name>.vst3
    return juce::File (KR9_MODULE_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

std::unique_ptr<kr9host::LoadedPlugin> loadBuilt (const juce::File& bundle, double sampleRate, int blockSize)
{
    juce::String error;
    auto loaded = kr9host::loadBundle (bundle, sampleRate, blockSize, error);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_NE (loaded, nullptr) << error;
    return loaded;
}

std::unique_ptr<kr9host::LoadedPlugin> loadBuiltBundle (double sampleRate, int blockSize)
{
    return loadBuilt (builtBundle(), sampleRate, blockSize);
}

juce::String vst3ParameterId (const juce::String& id) { return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu); }

juce::AudioProcessorParameter* parameterById (juce::AudioProcessor& plugin, const juce::String& id)
{
    const auto vst3Id = vst3ParameterId (id);
    const auto lv2Id = "sym:" + id;

    // Parameters that carry no ID fail the cast and are skipped.
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == vst3Id || hosted->getParameterID() == lv2Id)
                return parameter;

    return nullptr;
}

float valueOf (juce::AudioProcessor& plugin, const juce::String& id)
{
    auto* parameter = parameterById (plugin, id);
    // -1 lies outside the normalised range of 0 to 1, so it cannot be mistaken for a real value.
    return parameter != nullptr ? parameter->getValue() : -1.0f;
}

void runOneBlock (juce::AudioProcessor& plugin, int blockSize)
{
    juce::AudioBuffer<float> silence (plugin.getTotalNumInputChannels(), blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (silence, midi);
}

float rawValueForNormalised (float normalised)
{
    // The same parameter type and range the plug-in declares, so the same
    // conversions and snapping happen here as inside the bundle.
    juce::AudioParameterFloat parameter (juce::ParameterID { "probe", 1 }, "Probe",
                                         juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f, false), 0.5f);
    // The framework makes setValue and getValue private in AudioParameterFloat, while they are
    // public in the base class. An input of 0.1234 comes back as 0.123.
    auto& asHostSees = static_cast<juce::AudioProcessorParameter&> (parameter);
    asHostSees.setValue (normalised);
    return parameter.convertFrom0to1 (asHostSees.getValue());
}
} // namespace kr9test
