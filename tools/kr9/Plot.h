#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace kr9cli
{
// Schroeder energy decay of a response (all channels summed), in dB relative
// to the total energy, one value per sample; empty when the response is silent.
std::vector<float> energyDecayDb (const juce::AudioBuffer<float>& response);

// The time in seconds where the energy decay first reaches -60 dB, if it does.
std::optional<double> timeToMinus60 (const std::vector<float>& decayDb, double sampleRate);

// Draws the waveform and the energy decay curve, with its -60 dB point marked,
// and returns the picture as PNG bytes.
juce::MemoryBlock drawImpulsePlot (const juce::AudioBuffer<float>& response, double sampleRate, const juce::String& caption);
} // namespace kr9cli
