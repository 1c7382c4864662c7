// The bundle through lilv's own command-line host, as a new user meets it:
// lv2apply renders a file with knobs set by symbol (-c), stereo and mono,
// bit for bit what the literal model makes of it, and the plug-in writes
// nothing of its own to the terminal.

#include "../common/ControlValues.h"
#include "../common/StereoSignals.h"
#include "../common/UniqueDirectory.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace kr9test;

namespace
{
// Used for the WAV file and for the model alike; the two must agree for the renders to match.
constexpr double sampleRate = 48000.0;

// Writes 32-bit samples, which JUCE's WAV writer stores as floats, so the tool reads exactly the
// values the model is given.
bool writeWav (const juce::File& file, const Stereo& channels)
{
    juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels[0].size());
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, channels[(size_t) ch].data(), buffer.getNumSamples());

    juce::WavAudioFormat wav;
    // A JUCE file output stream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    // The writer takes over the stream only when it is created successfully. Until then the
    // unique_ptr keeps it, so a failure still frees it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels.size(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Gives no value when the file can't be opened as WAV or read. The channel count comes from the
// file, so a mono render yields one channel.
std::optional<Stereo> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true))
        return {};
    Stereo channels;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        channels.emplace_back (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples());
    return channels;
}

// One run of the tool: the knobs go on its command line, while the expected controls go to the
// literal model.
struct Lv2ApplyCase
{
    const char* name;
    const char* uri;
    int channels;
    std::vector<std::pair<const char*, float>> knobs; // -c SYMBOL VALUE
    Controls expected;
};

void PrintTo (const Lv2ApplyCase& test, std::ostream* out) { *out << test.name; }

class Lv2Apply : public ::testing::TestWithParam<Lv2ApplyCase> {};
} // namespace

TEST_P (Lv2Apply, RendersTheKnobsBitExactWithTheLiteralModel)
{
    const auto& test = GetParam();
    const auto folder = makeUniqueDirectory ("kr9-lv2apply");
    ASSERT_NE (folder, juce::File());
    const auto dry = folder.getChildFile ("dry.wav"), wet = folder.getChildFile ("wet.wav");

    auto input = stereoNoise ((int) sampleRate);
    input[0][100] = 1.0f; // an impulse inside, for the tail
    // For mono this drops the second channel before the file is written, so the tool and the model
    // both get the same single channel.
    input.resize ((size_t) test.channels);
    ASSERT_TRUE (writeWav (dry, input));

    juce::StringArray command { KR9_LV2APPLY, "-i", dry.getFullPathName(), "-o", wet.getFullPathName() };
    // Each knob becomes three separate arguments, for example -c, decay, 0.83, so no shell quoting
    // is involved.
    for (const auto& [symbol, value] : test.knobs)
        command.addArray ({ "-c", symbol, juce::String (value) });
    command.add (test.uri);

    // lv2apply takes the search path from the environment.
    ::setenv ("LV2_PATH", KR9_LV2_FOLDER, 1);
    // Started after LV2_PATH is set, because the child inherits the environment as it is at that
    // moment.
    juce::ChildProcess lv2apply;
    ASSERT_TRUE (lv2apply.start (command));
    // Output is drained before the wait, since a child blocked on a full pipe would never finish.
    const auto output = lv2apply.readAllProcessOutput();
    ASSERT_TRUE (lv2apply.waitForProcessToFinish (60000));
    EXPECT_EQ (lv2apply.getExitCode(), 0u) << output;
    // By default the child's standard output and error are both captured, so a stray line on
    // either fails the test.
    EXPECT_EQ (output, "");

    const auto rendered = readWav (wet);
    ASSERT_TRUE (rendered.has_value());
    EXPECT_EQ (firstDifference (*rendered, literalRender (input, sampleRate, test.expected)), "");
    folder.deleteRecursively();
}

// Knobs left out are expected at their defaults. In StereoOffGridAndOutOfRange, level 3.0 is
// expected to act as 1.0, decay 0.12345 is kept without rounding to a step, and the unset tone
// stays at 0.6.
INSTANTIATE_TEST_SUITE_P (Cases, Lv2Apply,
    ::testing::Values (
        Lv2ApplyCase { "StereoDefaults", KR9_LV2_URI, 2, {}, {} },
        Lv2ApplyCase { "StereoKnobs", KR9_LV2_URI, 2, { { "decay", 0.83f }, { "tone", 0.27f }, { "level", 0.71f } },
                       { rawValueFor (0.83f), rawValueFor (0.27f), rawValueFor (0.71f), 0.0f } },
        Lv2ApplyCase { "StereoOffGridAndOutOfRange", KR9_LV2_URI, 2, { { "decay", 0.12345f }, { "level", 3.0f } },
                       { rawValueFor (0.12345f), rawValueFor (0.6f), rawValueFor (1.0f), 0.0f } },
        Lv2ApplyCase { "StereoFootswitch", KR9_LV2_URI, 2, { { "bypass", 1.0f } }, { rawValueFor (0.5f), rawValueFor (0.6f), rawValueFor (0.5f), 1.0f } },
        Lv2ApplyCase { "MonoKnobs", KR9_LV2_MONO_URI, 1, { { "decay", 0.93f }, { "tone", 0.12f }, { "level", 0.8f } },
                       { rawValueFor (0.93f), rawValueFor (0.12f), rawValueFor (0.8f), 0.0f } }),
    [] (const auto& entry) { return std::string (entry.param.name); });
