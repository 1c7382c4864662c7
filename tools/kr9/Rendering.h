#pragma once

#include "HostedPedal.h"

#include <functional>
#include <optional>

namespace kr9cli
{
// Fills the first numSamples of `block` with input starting at `position`.
using BlockSource = std::function<void (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)>;
// Receives each processed block, in order.
using BlockSink = std::function<void (const juce::AudioBuffer<float>& block, int numSamples)>;
// Told the whole length once it is known, before the sink's first block.
using LengthKnown = std::function<void (juce::int64 totalSamples)>;

// Runs inputLength samples from `source`, then the tail as silence, through
// the pedal, handing every processed block to `sink`. The tail is the given
// number of seconds or, when unset, what the plug-in reports once it has taken
// the settings. Returns the number of samples produced.
juce::int64 renderThroughPedal (HostedPedal& pedal, juce::int64 inputLength, std::optional<double> tailSeconds, int blockSize,
                                const BlockSource& source, const LengthKnown& lengthKnown, const BlockSink& sink,
                                const juce::String& progressLabel);
} // namespace kr9cli
