// Whether a render kr9 wrote holds, bit for bit, what the literal model makes
// of its input with the controls kr9 was given: the input followed by silence for
// the tail kr9 appended. Used on renders made where the package is installed
// (a chroot), where no test program can run.
//   kr9_literal_render_check DRY.wav WET.wav DECAY TONE LEVEL
// Exits 0 when they match, 1 with one line saying where they differ, 2 on bad
// arguments or unreadable files.

#include "../common/ControlValues.h"
#include "../common/StereoSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <optional>

namespace
{
struct Audio
{
    kr9test::Stereo channels;
    double rate = 0.0;
};

std::optional<Audio> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr || reader->lengthInSamples > (1 << 26))
        return {};

    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, length);

    if (! reader->read (&buffer, 0, length, 0, true, true))
        return {};

    Audio audio;
    audio.rate = reader->sampleRate;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        audio.channels.emplace_back (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + length);
    return audio;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 6)
    {
        std::cerr << "usage: kr9_literal_render_check DRY.wav WET.wav DECAY TONE LEVEL\n";
        return 2;
    }

    const auto dry = readWav (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto wet = readWav (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    if (! dry || ! wet || dry->channels.empty() || wet->channels.empty())
    {
        std::cerr << "cannot read " << (dry ? argv[2] : argv[1]) << " as WAV\n";
        return 2;
    }

    if (wet->channels[0].size() < dry->channels[0].size() || std::llround (wet->rate) != std::llround (dry->rate))
    {
        std::cout << argv[2] << " is shorter than its input, or at another rate\n";
        return 1;
    }

    auto input = dry->channels;
    for (auto& channel : input)
        channel.resize (wet->channels[0].size(), 0.0f);

    // As the plug-in holds them once a host has set them: snapped to its grid.
    const kr9test::Controls controls { kr9test::rawValueFor (std::stof (argv[3])), kr9test::rawValueFor (std::stof (argv[4])),
                                       kr9test::rawValueFor (std::stof (argv[5])), 0.0f };
    const auto difference = kr9test::firstDifference (wet->channels, kr9test::literalRender (input, dry->rate, controls));

    if (! difference.empty())
    {
        std::cout << argv[2] << " differs from the literal model: " << difference << "\n";
        return 1;
    }

    std::cout << argv[2] << ": bit-exact with the literal model (" << wet->channels[0].size() << " frames, "
              << wet->channels.size() << " channels)\n";
    return 0;
}
