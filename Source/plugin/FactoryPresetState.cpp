/*
 * Builds the "PARAMS" tree by hand and passes it to the state store, so a preset's state needs no
 * processor.
 */
#include "FactoryPresetState.h"

#include "StateStore.h"

namespace kr9
{
juce::MemoryBlock factoryPresetState (const FactoryPreset& preset)
{
    juce::ValueTree tree ("PARAMS");
    // The IDs must match the parameter layout's, since restoring looks each child up by its ID.
    const std::pair<const char*, float> values[] {
        { "bypass", 0.0f }, { "decay", preset.decay }, { "level", preset.level }, { "tone", preset.tone }
    };
    for (const auto& [id, value] : values)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", value, nullptr);
        tree.appendChild (child, nullptr);
    }

    juce::MemoryBlock state;
    saveState (tree, state);
    return state;
}
} // namespace kr9
