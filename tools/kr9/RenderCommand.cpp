#include "AudioFiles.h"
#include "Commands.h"
#include "Errors.h"
#include "Rendering.h"

namespace kr9cli
{
int runRender (const Options& options)
{
    const auto input = resolvePath (options.positionals[0]);
    const auto output = resolvePath (options.positionals[1]);

    // Everything that can be checked is checked before any work is done.
    checkOutputPath (input, output);
    auto reader = openInput (input);

    const int numChannels = (int) reader->numChannels;
    HostedPedal pedal (chosenBundle (options), reader->sampleRate, numChannels, options.blockSize, options.settings);
    SafeOutput destination (output, reader->sampleRate, numChannels);

    renderThroughPedal (
        pedal, reader->lengthInSamples, options.tailSeconds, options.blockSize,
        [&] (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
        {
            if (! reader->read (&block, 0, numSamples, position, true, true))
                throw Failure (("reading '" + input.getFullPathName() + "' failed").toStdString());
        },
        [&] (const juce::AudioBuffer<float>& block, int numSamples) { destination.write (block, numSamples); },
        "kr9 render " + input.getFileName());

    destination.commit();
    return exitOk;
}
} // namespace kr9cli
