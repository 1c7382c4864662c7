#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace kr9cli
{
// Audio decoded from a file, handed out in order up to where the file's data
// really ends. A header's length is never trusted: `length` is what the file
// holds, found before any rendering starts.
class AudioInput
{
public:
    virtual ~AudioInput() = default;

    // Fills channels 0..numChannels-1 of `block` from sample 0 with the next
    // frames, at most numSamples; returns how many, 0 at the end. Throws
    // Failure when the data cannot be decoded or a read makes no progress.
    virtual int read (juce::AudioBuffer<float>& block, int numSamples) = 0;

    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 length = 0;

    // Set when the header promised more (or other) than the file holds.
    juce::String warning;
};

// A fresh stream over the same bytes, from their start, each time it is called:
// compressed files are decoded once to find their real end, then again to render.
using StreamOpener = std::function<std::unique_ptr<juce::InputStream>()>;

// Opens WAV, AIFF, FLAC or Ogg Vorbis by content and checks that kr9 can
// render it: one or two channels, a usable rate, a bit depth the format can
// have, and at least one frame of real audio. `shownName` names the file in
// messages. Throws Failure.
std::unique_ptr<AudioInput> openAudio (const StreamOpener& open, const juce::String& shownName);

// The bounds every format is checked against.
constexpr double lowestSampleRate = 1000.0, highestSampleRate = 768000.0;
} // namespace kr9cli
