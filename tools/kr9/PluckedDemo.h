#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kr9cli
{
// A few seconds of dry, stereo plucked-string notes (an arpeggio and a
// strummed chord), synthesised here so the demo needs no downloaded audio.
// The same rate always gives the same samples.
juce::AudioBuffer<float> makePluckedDemo (double sampleRate);
} // namespace kr9cli
