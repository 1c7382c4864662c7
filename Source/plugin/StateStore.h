#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The saved state of the parameters: one "PARAMS" document in the framework's
// binary XML container. Restoring is hardened against whatever a host or a
// damaged project hands over; see StateStore.cpp.
namespace kr9
{
void saveState (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination);

// The same document for a copy of the parameter tree (a format wrapper's
// values that the processor has not taken yet).
void saveState (const juce::ValueTree& parameterTree, juce::MemoryBlock& destination);

// Returns false, with nothing changed, when the bytes hold no state of these
// parameters. Otherwise sets every parameter the document names to its value
// (clamped and snapped), keeps the others as they are, and returns true.
bool restoreState (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes);
} // namespace kr9
