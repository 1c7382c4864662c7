#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "StateTextCheck.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

Kr9Processor::Kr9Processor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMS", createLayout())
{
    decayParam = parameters.getRawParameterValue ("decay");
    toneParam = parameters.getRawParameterValue ("tone");
    levelParam = parameters.getRawParameterValue ("level");
    bypassParam = parameters.getRawParameterValue ("bypass");
}

Kr9Processor::~Kr9Processor() = default;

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

const juce::String Kr9Processor::getName() const { return "KR-9 Reverb"; }

void Kr9Processor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;
    channels[0].prepare (sampleRate, 0);
    channels[1].prepare (sampleRate, 1);
    wasBypassed = false;
    setLatencySamples (0);
}

void Kr9Processor::releaseResources()
{
    // The delay lines stay allocated until the next prepare or destruction.
}

void Kr9Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (bypassParam->load() > 0.5f)
    {
        wasBypassed = true;
        return;
    }

    if (wasBypassed)
    {
        channels[0].reset();
        channels[1].reset();
        wasBypassed = false;
    }

    const float decay = decayParam->load();
    const float tone = toneParam->load();
    const float level = levelParam->load();
    const float rate = (float) currentSampleRate;

    // Channels 2 and up, if a host sends any, are left as they came. A channel
    // that takes in or gives out a non-finite sample silences itself at the
    // end of the block, so finite input brings it back.
    if (numChannels >= 2)
        Kr9Channel::processPair (channels[0], buffer.getWritePointer (0), channels[1], buffer.getWritePointer (1),
                                 numSamples, decay, tone, level, rate);
    else if (numChannels == 1)
        channels[0].processBlock (buffer.getWritePointer (0), numSamples, decay, tone, level, rate);
}

double Kr9Processor::getTailLengthSeconds() const
{
    const float decay = decayParam->load();
    const float tail = -0.11f / std::log10 (0.27f * decay + 0.7f);
    return (double) tail;
}

bool Kr9Processor::acceptsMidi() const { return false; }
bool Kr9Processor::producesMidi() const { return false; }
bool Kr9Processor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* Kr9Processor::createEditor() { return new Kr9Editor (*this); }
bool Kr9Processor::hasEditor() const { return true; }

int Kr9Processor::getNumPrograms() { return 1; }
int Kr9Processor::getCurrentProgram() { return 0; }
void Kr9Processor::setCurrentProgram (int) {}
// Validators and program lists expect the one program to carry a name.
const juce::String Kr9Processor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void Kr9Processor::changeProgramName (int, const juce::String&) {}

void Kr9Processor::getStateInformation (juce::MemoryBlock& destination)
{
    const auto state = parameters.copyState();
    const auto xml = state.createXml();
    copyXmlToBinary (*xml, destination);
}

namespace
{
// A state value as a number, read the way the framework reads one (leading
// spaces and a sign, then the longest number at the front, 0 if there is none)
// but without the framework's integer overflow on long exponents. A number
// outside the double range, either way, reads as infinite, so it is ignored
// like other values that are not finite.
float readValue (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* first = utf8.c_str();
    const char* const last = first + utf8.size();

    if (first != last && *first == '+')
        ++first;

    double value = 0.0;
    const auto result = std::from_chars (first, last, value);

    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<float>::infinity();

    return result.ec == std::errc() ? (float) value : 0.0f;
}
} // namespace

void Kr9Processor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! kr9::stateTextIsSafeToRead (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        return;

    if (! xml->hasTagName (parameters.state.getType()))
        return;

    // A value tree keeps an attribute that a document gives twice, reads the
    // first and saves the last; one pass through XML leaves one of each.
    auto restored = juce::ValueTree::fromXml (*juce::ValueTree::fromXml (*xml).createXml());
    restoreValuesAsNumbers (restored);
    keepParametersTheDocumentDoesNotName (restored);
    parameters.replaceState (restored);
}

void Kr9Processor::restoreValuesAsNumbers (juce::ValueTree& restored) const
{
    // The parameter state would take "nan" or "inf" as it reads and pass NaN
    // on to the audio, and would keep text that only reads as a number (and
    // save it back changed). A value that names a parameter is stored as the
    // number it reads as; one that is not a finite number keeps the current
    // value, as if the document did not name the parameter.
    for (auto child : restored)
    {
        const auto* ranged = parameters.getParameter (child.getProperty ("id").toString());

        if (ranged == nullptr || ! child.hasProperty ("value"))
            continue;

        const auto value = readValue (child.getProperty ("value").toString());
        child.setProperty ("value", std::isfinite (value) ? value : ranged->convertFrom0to1 (ranged->getValue()), nullptr);
    }
}

void Kr9Processor::keepParametersTheDocumentDoesNotName (juce::ValueTree& restored) const
{
    // The parameter state would reset a parameter that the document does not
    // name to its default; a partial document must leave it as it is.
    for (auto* parameter : getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || restored.getChildWithProperty ("id", ranged->paramID).isValid())
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", ranged->paramID, nullptr);
        child.setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        restored.appendChild (child, nullptr);
    }
}

bool Kr9Processor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto input = layout.getMainInputChannelSet();
    const auto output = layout.getMainOutputChannelSet();

    if (input != output)
        return false;

    if (input == juce::AudioChannelSet::mono())
        return true;

    return input == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Kr9Processor();
}
