/*
 * Declares the editor that Kr9Processor::createEditor returns; it keeps a reference, so the
 * processor must outlive it.
 */
#pragma once

#include "PedalLookAndFeel.h"
#include "PluginProcessor.h"

class Kr9Editor : public juce::AudioProcessorEditor
{
public:
    explicit Kr9Editor (Kr9Processor& processor);
    ~Kr9Editor() override = default;

    void paint (juce::Graphics& g) override;

private:
    Kr9Processor& processorRef;
};
