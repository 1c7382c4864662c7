#include "AudioFiles.h"
#include "Commands.h"
#include "Errors.h"
#include "PresetOption.h"
#include "Rendering.h"

#include <iostream>

namespace kr9cli
{
int runRender (const Options& options)
{
    const auto settings = withPreset (options.settings);
    const auto input = resolvePath (options.positionals[0]);
    const auto output = resolvePath (options.positionals[1]);

    // Everything that can be checked is checked before any work is done.
    checkOutputPath (input, output);
    auto audio = openInput (input);

    // A file that claims more than it holds is rendered to its real end.
    if (audio->warning.isNotEmpty())
        std::cerr << "kr9: warning: " << audio->warning << std::endl;

    const int numChannels = audio->numChannels;
    HostedPedal pedal (chosenBundle (options), audio->sampleRate, numChannels, options.blockSize, settings);
    SafeOutput destination (output, audio->sampleRate, numChannels);

    renderThroughPedal (
        pedal, audio->length, options.tailSeconds, options.blockSize,
        [&] (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
        {
            // The length was found by reading the file through once; a file
            // that now holds less has changed under kr9.
            if (audio->read (block, numSamples) != numSamples)
                throw Failure (("'" + input.getFullPathName() + "' ended after fewer than " + juce::String (position + numSamples)
                                + " frames while being rendered; was it changed?")
                                   .toStdString());
        },
        [&] (juce::int64 total) { destination.reserve (total); },
        [&] (const juce::AudioBuffer<float>& block, int numSamples) { destination.write (block, numSamples); },
        "kr9 render " + input.getFileName());

    destination.commit();
    return exitOk;
}
} // namespace kr9cli
