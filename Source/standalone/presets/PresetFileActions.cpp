/*
 * Moves whole settings between the pedal's parameters, the factory presets and .vstpreset files.
 * Both ways of loading end in kr9::restoreState, while saving starts from the processor's own
 * state. Failures come back as text for the caller to show.
 */
#include "PresetFileActions.h"

#include "FactoryPresetState.h"
#include "StateStore.h"
#include "VstPresetFile.h"

namespace kr9app
{
void loadFactoryPreset (juce::AudioProcessorValueTreeState& parameters, const kr9::FactoryPreset& preset)
{
    const auto state = kr9::factoryPresetState (preset);
    kr9::restoreState (parameters, state.getData(), (int) state.getSize());
}

Opened openPresetFile (juce::AudioProcessorValueTreeState& parameters, const juce::File& file)
{
    const auto refuse = [&] (const juce::String& why) { return Opened { false, {}, "'" + file.getFileName() + "': " + why }; };

    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return refuse ("cannot read the file");

    // Only the container is parsed here; whether its state belongs to this pedal is decided by
    // restoreState below.
    const auto reading = kr9::readVstPreset (static_cast<const unsigned char*> (data.getData()), data.getSize());
    if (! reading.preset.has_value())
        return refuse (reading.problem);

    const auto& state = reading.preset->componentState;
    // The size is checked first because restoreState takes an int, and a larger size would not
    // survive the cast.
    if (state.size() > (size_t) std::numeric_limits<int>::max() || ! kr9::restoreState (parameters, state.data(), (int) state.size()))
        return refuse ("the VST3 preset file holds no settings of the KR-9 Reverb");

    const auto name = juce::String::fromUTF8 (reading.preset->name.c_str());
    return { true, name.isNotEmpty() ? name : file.getFileNameWithoutExtension(), {} };
}

juce::String savePresetFile (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto* bytes = static_cast<const unsigned char*> (state.getData());
    const auto preset = kr9::writeVstPreset ({ bytes, bytes + state.getSize() }, file.getFileNameWithoutExtension().toStdString());

    // JUCE writes a temporary file and then swaps it in, so a failed write leaves an existing
    // preset as it was.
    if (! file.replaceWithData (preset.data(), preset.size()))
        return "'" + file.getFullPathName() + "': cannot be written";
    return {};
}
} // namespace kr9app
