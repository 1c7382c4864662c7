#pragma once

#include "StereoSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kr9test
{
// A stereo signal through a processor (the plug-in's own, or one a host
// loaded) in place, in blocks of `blockSize` as a host hands them over.
inline Stereo renderInBlocks (juce::AudioProcessor& processor, Stereo signal, int blockSize)
{
    const int total = (int) signal[0].size();
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        float* channels[] { signal[0].data() + start, signal[1].data() + start };
        juce::AudioBuffer<float> block (channels, 2, juce::jmin (blockSize, total - start));
        processor.processBlock (block, midi);
    }
    return signal;
}
} // namespace kr9test
