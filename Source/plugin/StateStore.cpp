#include "StateStore.h"

#include "StateTextCheck.h"
#include "StateValueText.h"

#include <cmath>

namespace kr9
{
namespace
{
float currentValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

// The parameter state would take "nan" or "inf" as it reads and pass NaN on to
// the audio, and would keep text that only reads as a number (and save it back
// changed). A value that names a parameter is stored as the number it reads
// as; one that is not a finite number keeps the current value, as if the
// document did not name the parameter.
void storeValuesAsNumbers (const juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& restored)
{
    for (auto child : restored)
    {
        const auto* ranged = parameters.getParameter (child.getProperty ("id").toString());

        if (ranged == nullptr || ! child.hasProperty ("value"))
            continue;

        const auto value = readStateValue (child.getProperty ("value").toString());
        child.setProperty ("value", std::isfinite (value) ? value : currentValue (*ranged), nullptr);
    }
}

// The parameter state would reset a parameter that the document does not name
// to its default; a partial document must leave it as it is.
void keepParametersTheDocumentDoesNotName (const juce::AudioProcessorValueTreeState& parameters,
                                           juce::ValueTree& restored)
{
    for (auto* parameter : parameters.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || restored.getChildWithProperty ("id", ranged->paramID).isValid())
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", ranged->paramID, nullptr);
        child.setProperty ("value", currentValue (*ranged), nullptr);
        restored.appendChild (child, nullptr);
    }
}
} // namespace

void saveState (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination)
{
    saveState (parameters.copyState(), destination);
}

void saveState (const juce::ValueTree& parameterTree, juce::MemoryBlock& destination)
{
    const auto xml = parameterTree.createXml();
    juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

bool restoreState (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes)
{
    if (! stateTextIsSafeToRead (data, sizeInBytes))
        return false;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return false;

    // A value tree keeps an attribute that a document gives twice, reads the
    // first and saves the last; one pass through XML leaves one of each.
    auto restored = juce::ValueTree::fromXml (*juce::ValueTree::fromXml (*xml).createXml());
    storeValuesAsNumbers (parameters, restored);
    keepParametersTheDocumentDoesNotName (parameters, restored);
    parameters.replaceState (restored);
    return true;
}
} // namespace kr9
