/*
 * Writes the demo phrase to a sound file at the chosen rate, without running the plug-in,
 * repeating or cutting it to the requested length.
 */
#include "AudioFiles.h"
#include "Commands.h"
#include "Errors.h"
#include "Kr9Rounding.h"
#include "PluckedDemo.h"

namespace kr9cli
{
int runDemo (const Options& options)
{
    const auto output = resolvePath (options.positionals[0]);
    const double rate = options.sampleRate.value_or (defaultSampleRate);

    const auto phrase = makePluckedDemo (rate);
    // At 48000 Hz, 2.5 seconds gives 120000 frames.
    const auto length = options.demoSeconds.has_value() ? (juce::int64) kr9RoundedHalfAway (*options.demoSeconds * rate)
                                                        : (juce::int64) phrase.getNumSamples();

    checkOutputPath (output);
    SafeOutput destination (output, rate, phrase.getNumChannels());
    destination.reserve (length);

    // Longer clips repeat the phrase, for timing runs on realistic material.
    for (juce::int64 written = 0; written < length;)
    {
        // The last pass takes only what is left: a 100-frame phrase and a length of 250 write 100,
        // 100 and 50.
        const int part = (int) juce::jmin<juce::int64> (phrase.getNumSamples(), length - written);
        destination.write (phrase, part);
        written += part;
    }

    destination.commit();
    return exitOk;
}
} // namespace kr9cli
