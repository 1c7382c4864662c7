/*
 * Finds the VST3 preset file that belongs to an entry of the factory table, reads it as bytes, and
 * names table entries by their key in test output. The path comes from the build's preset folder
 * and the entry's name, so a renamed preset needs its file built again.
 */
#pragma once

#include "../common/CaseName.h"
#include "FactoryPresets.h"

#include <juce_core/juce_core.h>

#include <ostream>

// The factory presets' VST3 files as the build made them.
namespace kr9presettest
{
inline juce::File vst3PresetFile (const kr9::FactoryPreset& preset)
{
    return juce::File (KR9_VST3_PRESET_FOLDER).getChildFile (juce::String (preset.name) + ".vstpreset");
}

inline std::vector<unsigned char> bytesOf (const juce::File& file)
{
    // The load's result is not checked: a missing file gives an empty vector, which readVstPreset
    // refuses.
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    return { bytes, bytes + data.getSize() };
}
} // namespace kr9presettest

namespace kr9
{
// GoogleTest finds this by argument-dependent lookup, so it must stay in FactoryPreset's own
// namespace.
inline void PrintTo (const FactoryPreset& preset, std::ostream* out) { *out << preset.key; }
} // namespace kr9

inline std::string presetCaseName (const ::testing::TestParamInfo<kr9::FactoryPreset>& info)
{
    return kr9test::caseName (info.param.key);
}
