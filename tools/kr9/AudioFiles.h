#pragma once

#include "AudioInput.h"
#include "OutputFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace kr9cli
{
// Opens an audio file by its content (not its extension), checking that kr9
// can render it (see openAudio). Throws Failure.
std::unique_ptr<AudioInput> openInput (const juce::File& file);

// Whether two paths name one file: the same canonical path or, for existing
// files, the same file under two names.
bool isSameFile (const juce::File& a, const juce::File& b);

// Throws Failure when OUT would overwrite IN (same file under any spelling or
// link) or cannot be written where it is.
void checkOutputPath (const juce::File& input, const juce::File& output);
void checkOutputPath (const juce::File& output);

// Writes `data` through an OutputFile in place of `target`. Throws Failure,
// leaving the target as it was.
void replaceFileWith (const juce::File& target, const juce::MemoryBlock& data);

// A 32-bit float WAV written through an OutputFile: it takes the target's
// place only on commit(), so the target is never partial.
class SafeOutput
{
public:
    SafeOutput (const juce::File& target, double sampleRate, int numChannels);
    ~SafeOutput();

    // Throws Failure when `numSamples` in all will not fit on the file system.
    void reserve (juce::int64 numSamples);

    void write (const juce::AudioBuffer<float>& buffer, int numSamples);
    void commit();

    juce::int64 samplesWritten() const noexcept { return written; }

private:
    juce::File target;
    OutputFile file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    int numChannels;
    juce::int64 written = 0;

    JUCE_DECLARE_NON_COPYABLE (SafeOutput)
};
} // namespace kr9cli
