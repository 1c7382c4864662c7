#include "AudioInput.h"

#include "Decoders.h"
#include "Failing.h"
#include "Kr9ExactlyEqual.h"

#include <cmath>

namespace kr9cli
{
namespace
{
void checkLayout (const AudioInput& input, const juce::String& shownName)
{
    if (input.numChannels != 1 && input.numChannels != 2)
        fail (shownName + " has " + juce::String (input.numChannels) + " channels; kr9 renders mono or stereo files only");

    if (! (input.sampleRate >= lowestSampleRate && input.sampleRate <= highestSampleRate))
        fail (shownName + " has an unusable sample rate (" + (kr9ExactlyEqual (input.sampleRate, std::floor (input.sampleRate)) ? juce::String ((juce::int64) input.sampleRate) : juce::String (input.sampleRate, 3))
              + " Hz)");
}

// Decodes a compressed stream once to its end: how much audio it really
// holds, however long or short its header says it is. Costs a decode, which
// grows with the audio in the file and nothing else.
juce::int64 decodedLength (AudioInput& input)
{
    juce::AudioBuffer<float> scratch (input.numChannels, 16384);
    juce::int64 total = 0;

    for (int got; (got = input.read (scratch, scratch.getNumSamples())) > 0;)
        total += got;

    return total;
}
} // namespace

std::unique_ptr<AudioInput> openAudio (const StreamOpener& open, const juce::String& shownName)
{
    if (auto input = openUncompressed (open(), shownName))
    {
        checkLayout (*input, shownName);

        if (input->length <= 0)
            fail (shownName + " holds no audio samples");

        return input;
    }

    using Opener = std::unique_ptr<AudioInput> (*) (std::unique_ptr<juce::InputStream>, const juce::String&);

    for (Opener openCompressed : { &openFlac, &openOggVorbis })
    {
        auto counting = openCompressed (open(), shownName);

        if (counting == nullptr)
            continue;

        checkLayout (*counting, shownName);
        const auto claimed = counting->length;
        const auto real = decodedLength (*counting);
        counting.reset();

        if (real <= 0)
            fail (shownName + " holds no audio samples");

        auto input = openCompressed (open(), shownName);
        input->length = real;

        // A claim of 0 means the encoder did not know the length: no warning.
        if (claimed > 0 && claimed != real)
            input->warning = shownName + " claims " + juce::String (claimed) + " frames but decodes to " + juce::String (real) + "; rendering those";

        return input;
    }

    fail (shownName + " is not audio in a known format (kr9 reads WAV, AIFF, FLAC, Ogg-Vorbis)");
}
} // namespace kr9cli
