// kr9-measure-impulse IMPULSE.wav: the decay time and brightness of an
// impulse response that `kr9 impulse` wrote, as the README's presets table
// gives them.
#include "ImpulseMeasures.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <stdexcept>

// Loads the whole file into memory as floats, splits it into one vector per channel and prints
// what measureImpulse finds as a single line on stdout. Problems go to stderr, with exit code 2
// for wrong usage and 1 for anything thrown while reading or measuring.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: kr9-measure-impulse IMPULSE.wav\n");
        return 2;
    }

    try
    {
        juce::WavAudioFormat wav;
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            throw std::runtime_error ("not a WAV file: " + file.getFullPathName().toStdString());

        const auto length = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, length);
        reader->read (&buffer, 0, length, 0, true, true);

        std::vector<std::vector<float>> channels;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            channels.emplace_back (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + length);

        // Throws for a response under 0.4 seconds, 19200 frames at 48000 Hz, and for one silent
        // after its first sample; both end in the catch below.
        const auto measures = measureImpulse (channels, reader->sampleRate);
        std::printf ("T60 %.2f s, brightness %.0f Hz\n", measures.t60Seconds, measures.brightnessHz);
        return 0;
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "kr9-measure-impulse: %s\n", error.what());
        return 1;
    }
}
