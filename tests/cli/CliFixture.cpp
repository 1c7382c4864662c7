/*
 * Supports the command-line tests by running the kr9 program, moving audio between files and float
 * channels, and computing the samples and tail length a render is expected to have. A test
 * typically writes an input into its fixture directory, calls runKr9 on it, reads the result back
 * and compares it with engineOutput. Settings pass through onPluginGrid first, so the expected
 * values use the same stepped controls as the plug-in.
 */
#include "CliFixture.h"

#include "Kr9Channel.h"
#include "ProgramRun.h"
#include "../common/UniqueDirectory.h"

#include <algorithm>
#include <cmath>

namespace kr9clitest
{
namespace
{
// A console program's text streams end lines with CR LF on Windows; the
// cases compare lines as LF-ended text, as kr9 writes them elsewhere.
std::string slurp (const juce::File& file)
{
    return file.loadFileAsString().replace ("\r\n", "\n").toStdString();
}
} // namespace

RunResult runKr9 (const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment, double timeLimitSeconds,
                  const std::function<bool()>& killWhen)
{
    // stdout and stderr go to files of their own, outside the test's directory.
    const auto captures = kr9test::makeUniqueDirectory ("kr9-cli-capture");
    // Kept apart from the test's directory so that listing() shows just what the test and kr9 put
    // there.
    const auto outFile = captures.getChildFile ("out"), errFile = captures.getChildFile ("err");

    std::vector<std::string> argv { KR9_CLI_PATH };
    argv.insert (argv.end(), arguments.begin(), arguments.end());

    RunResult result;
    runProgram (argv, environment, outFile, errFile, timeLimitSeconds, killWhen, result);
    result.out = slurp (outFile);
    result.err = slurp (errFile);
    captures.deleteRecursively();
    return result;
}

std::string builtBundle()
{
    return KR9_BUNDLE_PATH;
}

std::optional<Audio> readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    // An empty optional means no registered format recognised the file, or it could not be opened.
    if (reader == nullptr)
        return std::nullopt;

    Audio audio;
    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = reader->bitsPerSample;
    audio.isFloat = reader->usesFloatingPointData;
    const int length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, length);
    // Integer samples are converted to floats here, so channels hold floats whatever the file's
    // depth.
    reader->read (&buffer, 0, length, 0, true, true);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        audio.channels.emplace_back (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + length);

    return audio;
}

void writeAudio (const juce::File& file, const Audio& audio, const juce::String& format, int bitsPerSample)
{
    std::unique_ptr<juce::AudioFormat> codec;

    // Any name other than these three selects FLAC.
    if (format == "wav")
        codec = std::make_unique<juce::WavAudioFormat>();
    else if (format == "aiff")
        codec = std::make_unique<juce::AiffAudioFormat>();
    else if (format == "ogg")
        codec = std::make_unique<juce::OggVorbisAudioFormat>();
    else
        codec = std::make_unique<juce::FlacAudioFormat>();

    // FileOutputStream appends to an existing file, so old contents would otherwise stay in front
    // of the new audio.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        codec->createWriterFor (stream.get(), audio.sampleRate, (unsigned int) audio.channels.size(), bitsPerSample, {}, 0));
    ASSERT_NE (writer, nullptr);
    // A successfully created writer owns the stream; releasing it earlier would leak it on
    // failure, and not releasing it would delete it twice.
    stream.release();

    std::vector<const float*> pointers;
    for (const auto& channel : audio.channels)
        pointers.push_back (channel.data());

    ASSERT_TRUE (writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) audio.length()));
}

// `at` must lie within 0 to length - 1, as it indexes each channel unchecked.
Audio impulse (int numChannels, double sampleRate, int length, int at, float amplitude)
{
    Audio audio;
    audio.sampleRate = sampleRate;
    audio.channels.assign ((size_t) numChannels, std::vector<float> ((size_t) length, 0.0f));

    for (auto& channel : audio.channels)
        channel[(size_t) at] = amplitude;

    return audio;
}

// Rounds to the nearest step, then clamps to 0..1: 0.5004 becomes 500.4 steps, floor (500.9) gives
// 500, and the result is 0.5.
float onPluginGrid (float value)
{
    const float step = 0.001f;
    const float snapped = step * std::floor (value / step + 0.5f);
    return snapped <= 0.0f ? 0.0f : std::min (snapped, 1.0f);
}

Audio engineOutput (const Audio& input, const Settings& settings, juce::int64 length)
{
    // The processor runs its blocks with denormals flushed.
    juce::ScopedNoDenormals flushDenormals;
    Audio output;
    output.sampleRate = input.sampleRate;
    const float decay = onPluginGrid (settings.decay), tone = onPluginGrid (settings.tone), level = onPluginGrid (settings.level);

    for (size_t ch = 0; ch < input.channels.size(); ++ch)
    {
        const auto& in = input.channels[ch];
        std::vector<float> out ((size_t) length, 0.0f);
        // A new engine for each channel keeps state from one out of the next.
        Kr9Channel channel;
        channel.prepare (input.sampleRate, (int) ch);

        for (size_t i = 0; i < out.size(); ++i)
        {
            // Input shorter than `length` is padded with silence; longer input is cut.
            const float x = i < in.size() ? in[i] : 0.0f;
            out[i] = settings.bypass ? x : channel.process (x, decay, tone, level, (float) input.sampleRate);
        }

        output.channels.push_back (std::move (out));
    }

    return output;
}

// The loop gain runs from 0.7 to 0.97, so its logarithm stays negative and the tail positive.
// Decay 0 gives 0.11 / 0.1549, about 0.710 s, or 34086 samples at 48 kHz.
juce::int64 reportedTailSamples (float decay, double sampleRate)
{
    // The plug-in's tail: the time the longest comb's loop takes to fall 60 dB,
    // its logarithm correctly rounded to float.
    const float seconds = -0.11f / (float) std::log10 ((long double) (0.27f * onPluginGrid (decay) + 0.7f));
    return (juce::int64) std::llround ((double) seconds * sampleRate);
}

void CliTest::SetUp()
{
    directory = kr9test::makeUniqueDirectory ("kr9-cli-test");
    ASSERT_TRUE (directory.isDirectory());
}

void CliTest::TearDown()
{
    // Write permission is restored recursively first, since entries a test left read-only could
    // block the deletion.
    directory.setReadOnly (false, true);
    directory.deleteRecursively();
}

std::vector<std::string> CliTest::listing() const
{
    std::vector<std::string> names;

    for (const auto& entry : juce::RangedDirectoryIterator (directory, false, "*", juce::File::findFilesAndDirectories))
        names.push_back (entry.getFile().getFileName().toStdString());

    // Directory iteration has no guaranteed order, and tests compare the whole list for equality.
    std::sort (names.begin(), names.end());
    return names;
}
} // namespace kr9clitest
