#include "PluginProcessor.h"

// The four parameters, in the order hosts list them. Their IDs and ranges are
// what saved projects and automation refer to: never change them.
juce::AudioProcessorValueTreeState::ParameterLayout Kr9Processor::createLayout()
{
    const juce::NormalisableRange<float> unitRange (0.0f, 1.0f, 0.001f, 1.0f, false);

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "decay", 1 }, "Decay", unitRange, 0.5f));
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "tone", 1 }, "Tone", unitRange, 0.6f));
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level", unitRange, 0.5f));
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return { list.begin(), list.end() };
}
