/*
 * Declares the processor that a host drives and the editor is built on. It owns the parameter tree
 * and two reverb channels, and keeps direct pointers to the parameter values so that the audio
 * path needs no lookup by ID. The sample rate and the bypass flag carry over from one block to the
 * next.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Kr9Channel.h"

#include <array>
#include <atomic>

class Kr9Processor : public juce::AudioProcessor
{
public:
    Kr9Processor();
    ~Kr9Processor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;

    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    // Static because the constructor calls it while initialising parameters, before the members
    // declared after that one exist.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    juce::AudioProcessorValueTreeState parameters;

    // Read-only views for tests and tools; the audio path uses the members directly.
    const Kr9Channel& getChannel (int index) const noexcept { return channels[(size_t) index]; }
    bool getWasBypassed() const noexcept { return wasBypassed; }
    double getCurrentSampleRate() const noexcept { return currentSampleRate; }

    // Silences both reverb networks without resizing them (never allocates),
    // for formats whose hosts ask a running plug-in to drop its tail.
    void resetNetworks() noexcept;

private:
    // These four point into values owned by parameters and are filled in by the constructor body.
    // They are atomic because a control or automation may write them while audio is running.
    std::atomic<float>* decayParam = nullptr;
    std::atomic<float>* toneParam = nullptr;
    std::atomic<float>* levelParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;
    // Index 0 serves left or mono, index 1 right.
    std::array<Kr9Channel, 2> channels;
    double currentSampleRate = 44100.0;
    // Set by a bypassed block; cleared by the next active one, after its reset, or by
    // prepareToPlay.
    bool wasBypassed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Kr9Processor)
};
