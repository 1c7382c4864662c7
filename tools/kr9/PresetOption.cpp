/*
 * Turns the preset option into knob values and prints the factory list. withPreset tries the
 * argument first as a factory name or key, then as a file, and otherwise fails with the list of
 * names. Whichever source answers yields one kr9::PresetValues, which fills only the knobs the
 * command line left unset. The caller's settings are copied, not changed.
 */
#include "PresetOption.h"

#include "Errors.h"

#include "FactoryPresets.h"
#include "PresetValues.h"
#include "VstPresetFile.h"

namespace kr9cli
{
namespace
{
juce::String factoryPresetNames()
{
    juce::StringArray names;
    for (const auto& preset : kr9::factoryPresets)
        names.add (preset.name);
    return names.joinIntoString (", ");
}

kr9::PresetValues valuesFromFile (const juce::File& file)
{
    const auto quoted = "'" + file.getFullPathName() + "'";
    juce::MemoryBlock data;

    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        throw Failure ((quoted + ": cannot read the preset file").toStdString());

    const auto reading = kr9::readVstPreset (static_cast<const unsigned char*> (data.getData()), data.getSize());
    if (! reading.preset.has_value())
        throw Failure ((quoted + ": " + juce::String (reading.problem)).toStdString());

    const auto& state = reading.preset->componentState;
    // A file can parse as a preset and still carry a state these settings cannot be read from,
    // hence a second check with its own message.
    const auto values = kr9::presetValuesFromState (state.data(), state.size());
    if (! values.has_value())
        throw Failure ((quoted + ": the VST3 preset file holds no settings of the KR-9 Reverb").toStdString());

    return *values;
}

bool looksLikeAFile (const juce::String& argument)
{
    // The spelling is tested before the disk, so a mistyped path such as "sounds/x" gets the
    // unreadable-file error instead of the list of factory names.
    return argument.endsWithIgnoreCase (".vstpreset") || argument.containsChar ('/') || resolvePath (argument).existsAsFile();
}

// A preset file's value as the host sets it: the plug-in's 0..1, which the
// plug-in snaps to its steps.
std::optional<float> unitValue (const std::optional<float>& value)
{
    // A stored 1.2 becomes 1.0; a value the preset lacks stays unset, so that knob stays unset
    // too.
    return value.has_value() ? std::optional<float> (juce::jlimit (0.0f, 1.0f, *value)) : std::nullopt;
}
} // namespace

PedalSettings withPreset (const PedalSettings& settings)
{
    if (! settings.preset.has_value())
        return settings;

    kr9::PresetValues values;

    // Factory presets come first, so a file in the working directory with the same name does not
    // shadow one.
    if (const auto* factory = kr9::findFactoryPreset (settings.preset->toStdString()))
        values = { factory->decay, factory->tone, factory->level, 0.0f };
    else if (looksLikeAFile (*settings.preset))
        values = valuesFromFile (resolvePath (*settings.preset));
    else
        throw UsageError (("no factory preset is named '" + *settings.preset + "'; they are: " + factoryPresetNames()
                           + " (or give a .vstpreset file)").toStdString());

    auto applied = settings;
    applied.decay = settings.decay.has_value() ? settings.decay : unitValue (values.decay);
    applied.tone = settings.tone.has_value() ? settings.tone : unitValue (values.tone);
    applied.level = settings.level.has_value() ? settings.level : unitValue (values.level);
    // Either side can switch bypass on, but the command line cannot switch off a bypass stored in
    // the preset.
    applied.bypass = settings.bypass || values.bypass.value_or (0.0f) >= 0.5f;
    return applied;
}

juce::String factoryPresetsText()
{
    juce::String out;
    for (const auto& preset : kr9::factoryPresets)
        out << "  " << juce::String (preset.name).paddedRight (' ', 14) << "Decay " << juce::String (preset.decay, 3) << ", Tone "
            << juce::String (preset.tone, 3) << ", Level " << juce::String (preset.level, 3) << "  (" << preset.key << ")\n";
    return out;
}
} // namespace kr9cli
