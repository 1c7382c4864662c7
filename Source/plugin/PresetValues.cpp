/*
 * Checks the bytes, parses them to XML and collects each parameter's first finite value, with no
 * processor or parameter tree involved.
 */
#include "PresetValues.h"

#include "StateTextCheck.h"
#include "StateValueText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace kr9
{
std::optional<PresetValues> presetValuesFromState (const void* data, size_t size)
{
    // The size is compared before it is narrowed to int, as the calls below would otherwise get a
    // wrong or negative length.
    if (size > (size_t) std::numeric_limits<int>::max() || ! stateTextIsSafeToRead (data, (int) size))
        return std::nullopt;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int) size);
    if (xml == nullptr || ! xml->hasTagName ("PARAMS"))
        return std::nullopt;

    PresetValues values;
    const std::pair<const char*, std::optional<float>*> slots[] {
        { "decay", &values.decay }, { "tone", &values.tone }, { "level", &values.level }, { "bypass", &values.bypass }
    };

    // The first child naming a parameter counts, as in the parameter tree.
    for (auto* child : xml->getChildIterator())
        for (const auto& [id, slot] : slots)
            if (! slot->has_value() && child->getStringAttribute ("id") == id && child->hasAttribute ("value"))
            {
                const auto value = readStateValue (child->getStringAttribute ("value"));
                if (std::isfinite (value))
                    *slot = value;
            }

    // A "PARAMS" document that names none of the four still gives a result, with every slot empty;
    // nullopt is kept for bytes that are no such document.
    return values;
}
} // namespace kr9
