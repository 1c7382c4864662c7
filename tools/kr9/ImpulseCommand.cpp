/*
 * Renders the plug-in's response to a one-sample click into an audio file and, on request, a
 * picture. The paths are checked before the plug-in is loaded. Rendered blocks go to the output as
 * they arrive, and a copy stays in memory only when a plot is wanted. The audio is committed first
 * and the plot put in place after it.
 */
#include "AudioFiles.h"
#include "Commands.h"
#include "Errors.h"
#include "PresetOption.h"
#include "Plot.h"
#include "Rendering.h"

namespace kr9cli
{
int runImpulse (const Options& options)
{
    const auto settings = withPreset (options.settings);
    const auto output = resolvePath (options.positionals[0]);
    const auto plotFile = options.plot.has_value() ? std::optional<juce::File> (resolvePath (*options.plot)) : std::nullopt;
    const double rate = options.sampleRate.value_or (defaultSampleRate);
    constexpr int numChannels = 2;

    checkOutputPath (output);

    if (plotFile.has_value())
    {
        // Without this the plot, put in place second, would replace the audio just committed.
        if (isSameFile (output, *plotFile))
            throw Failure ("the impulse and its plot would be the same file; choose another --plot");

        checkOutputPath (*plotFile);
    }

    HostedPedal pedal (chosenBundle (options), rate, numChannels, options.blockSize, settings);
    SafeOutput destination (output, rate, numChannels);
    std::vector<float> captured[numChannels];

    renderThroughPedal (
        pedal, 1, options.tailSeconds, options.blockSize,
        [] (juce::AudioBuffer<float>& block, juce::int64, int)
        {
            // Sets sample 0 without looking at the position, so it relies on the input length of 1
            // given above.
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                block.setSample (ch, 0, 1.0f);
        },
        [&] (juce::int64 total) { destination.reserve (total); },
        [&] (const juce::AudioBuffer<float>& block, int numSamples)
        {
            destination.write (block, numSamples);

            if (plotFile.has_value())
                for (int ch = 0; ch < numChannels; ++ch)
                    captured[ch].insert (captured[ch].end(), block.getReadPointer (ch), block.getReadPointer (ch) + numSamples);
        },
        "kr9 impulse");

    // The picture is made before anything is moved into place, so a failure
    // leaves neither file half-updated.
    juce::MemoryBlock png;

    if (plotFile.has_value())
    {
        // The buffer refers to the captured vectors without copying them, so they must not grow
        // while it is in use. Both hold the same number of samples.
        float* channels[] { captured[0].data(), captured[1].data() };
        const juce::AudioBuffer<float> response (channels, numChannels, (int) captured[0].size());
        png = drawImpulsePlot (response, rate, pedal.settingsText() + ", " + juce::String (rate, 0) + " Hz, "
                                                   + juce::String (response.getNumSamples()) + " samples");
    }

    destination.commit();

    if (plotFile.has_value())
        replaceFileWith (*plotFile, png);

    return exitOk;
}
} // namespace kr9cli
