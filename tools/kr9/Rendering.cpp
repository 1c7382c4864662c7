/*
 * Pulls input in chunks, runs each through the pedal in place and pushes the result to the sink.
 * The first pass differs from the rest: it covers input alone, and the tail length is settled only
 * after it. From then on the loop runs to input plus tail, and the progress bar exists.
 */
#include "Rendering.h"

#include "Progress.h"
#include "Kr9Rounding.h"


namespace kr9cli
{
juce::int64 renderThroughPedal (HostedPedal& pedal, juce::int64 inputLength, std::optional<double> tailSeconds, int blockSize,
                                const BlockSource& source, const LengthKnown& lengthKnown, const BlockSink& sink,
                                const juce::String& progressLabel)
{
    jassert (inputLength > 0);

    // Whole plug-in blocks per chunk, so every block but the last has the
    // requested size while file I/O still moves in large pieces.
    const int chunkSize = blockSize * juce::jmax (1, 16384 / blockSize);
    const double rate = pedal.getSampleRate();
    juce::AudioBuffer<float> chunk (pedal.getNumChannels(), chunkSize);

    juce::int64 total = -1; // known once the plug-in has taken the settings
    juce::int64 position = 0;
    std::optional<Progress> progress;

    while (total < 0 || position < total)
    {
        const auto limit = total < 0 ? inputLength : total;
        const int length = (int) juce::jmin<juce::int64> (chunkSize, limit - position);
        // Input 20000, tail 10000, chunk 16384: the second pass has length 13616, of which 3616
        // are input and 10000 silence. Past the input's end this is 0.
        const int inputPart = (int) juce::jlimit<juce::int64> (0, length, inputLength - position);

        // The buffer still holds the previous output, which would otherwise feed the tail.
        chunk.clear();

        if (inputPart > 0)
            source (chunk, position, inputPart);

        pedal.process (chunk, length);

        if (total < 0)
        {
            const auto tail = tailSeconds.has_value() ? (juce::int64) kr9RoundedHalfAway (*tailSeconds * rate)
                                                      : pedal.reportedTailSamples();
            total = inputLength + tail;
            lengthKnown (total);
            progress.emplace (total, (double) total / rate, progressLabel);
        }

        sink (chunk, length);
        position += length;

        progress->update (position);
    }

    return position;
}
} // namespace kr9cli
