/*
 * Opens the editor at 280 by 400, filled with one opaque colour.
 */
#include "PluginEditor.h"

Kr9Editor::Kr9Editor (Kr9Processor& p) : AudioProcessorEditor (p), processorRef (p)
{
    setSize (280, 400);
}

void Kr9Editor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF101013));
}
