#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "StateStore.h"
#include "TailLength.h"

#include <cmath>

Kr9Processor::Kr9Processor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMS", createLayout())
{
    // The IDs must match those in createLayout: an unknown ID gives a null pointer, and
    // processBlock loads through these without a check.
    decayParam = parameters.getRawParameterValue ("decay");
    toneParam = parameters.getRawParameterValue ("tone");
    levelParam = parameters.getRawParameterValue ("level");
    bypassParam = parameters.getRawParameterValue ("bypass");
}

Kr9Processor::~Kr9Processor()
{
    // A host should close the editor first; one that does not leaves it
    // holding nothing of the processor.
    if (auto* editor = dynamic_cast<Kr9Editor*> (getActiveEditor()))
        editor->processorGoing();
}

const juce::String Kr9Processor::getName() const { return "KR-9 Reverb"; }

void Kr9Processor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;
    // The second argument is the channel index, 0 or 1. The host's maximum block size is not used.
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

    // Output channels without a matching input can arrive holding leftover data, so they are
    // silenced, even when bypassed.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // The switch arrives as a float, 0 or 1, hence the threshold halfway.
    if (bypassParam->load() > 0.5f)
    {
        wasBypassed = true;
        return;
    }

    // The networks stood still during bypass and still hold the tail from before it. Clearing them
    // here, once, keeps that old tail from sounding when the effect returns.
    if (wasBypassed)
    {
        channels[0].reset();
        channels[1].reset();
        wasBypassed = false;
    }

    // Loaded once, so both channels use the same values for the whole block even if a control
    // moves meanwhile.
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

void Kr9Processor::resetNetworks() noexcept
{
    channels[0].reset();
    channels[1].reset();
}

// Follows the decay control alone, so the answer changes whenever that parameter does.
double Kr9Processor::getTailLengthSeconds() const
{
    return (double) kr9TailSeconds (decayParam->load());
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
    kr9::saveState (parameters, destination);
}

void Kr9Processor::setStateInformation (const void* data, int sizeInBytes)
{
    // The result is dropped: when the data is refused, the parameters simply keep their values.
    kr9::restoreState (parameters, data, sizeInBytes);
}

bool Kr9Processor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto input = layout.getMainInputChannelSet();
    const auto output = layout.getMainOutputChannelSet();

    // Mono in with stereo out is refused here. Equal but disabled buses get past this test and
    // fail the two below.
    if (input != output)
        return false;

    if (input == juce::AudioChannelSet::mono())
        return true;

    return input == juce::AudioChannelSet::stereo();
}

// The entry point the plug-in wrappers call for each new instance; the caller owns the returned
// object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Kr9Processor();
}
