#include "CliFixture.h"

#include "Kr9Channel.h"
#include "../common/UniqueDirectory.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kr9clitest
{
namespace
{
std::string slurp (const juce::File& file)
{
    return file.loadFileAsString().toStdString();
}
} // namespace

RunResult runKr9 (const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment, double timeLimitSeconds)
{
    // stdout and stderr go to files of their own, outside the test's directory.
    const auto captures = kr9test::makeUniqueDirectory ("kr9-cli-capture");
    const auto outFile = captures.getChildFile ("out"), errFile = captures.getChildFile ("err");

    std::vector<std::string> argv { KR9_CLI_PATH };
    argv.insert (argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argPointers;
    for (auto& argument : argv)
        argPointers.push_back (argument.data());
    argPointers.push_back (nullptr);

    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        const auto equals = text.find ('=');
        merged[text.substr (0, equals)] = equals == std::string::npos ? "" : text.substr (equals + 1);
    }
    for (const auto& [name, value] : environment)
        merged[name] = value;

    std::vector<std::string> envStrings;
    for (const auto& [name, value] : merged)
        envStrings.push_back (name + "=" + value);
    std::vector<char*> envPointers;
    for (auto& entry : envStrings)
        envPointers.push_back (entry.data());
    envPointers.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    RunResult result;
    pid_t child = 0;

    if (posix_spawn (&child, argv[0].c_str(), &actions, nullptr, argPointers.data(), envPointers.data()) == 0)
    {
        int status = 0;

        if (timeLimitSeconds > 0.0)
        {
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeLimitSeconds * 1000.0;

            while (waitpid (child, &status, WNOHANG) == 0)
            {
                if (juce::Time::getMillisecondCounterHiRes() > deadline)
                {
                    result.timedOut = true;
                    ::kill (child, SIGKILL);
                    waitpid (child, &status, 0);
                    break;
                }

                ::usleep (2000);
            }
        }
        else
        {
            waitpid (child, &status, 0);
        }

        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    posix_spawn_file_actions_destroy (&actions);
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

    if (reader == nullptr)
        return std::nullopt;

    Audio audio;
    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = reader->bitsPerSample;
    audio.isFloat = reader->usesFloatingPointData;
    const int length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, length);
    reader->read (&buffer, 0, length, 0, true, true);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        audio.channels.emplace_back (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + length);

    return audio;
}

void writeAudio (const juce::File& file, const Audio& audio, const juce::String& format, int bitsPerSample)
{
    std::unique_ptr<juce::AudioFormat> codec;

    if (format == "wav")
        codec = std::make_unique<juce::WavAudioFormat>();
    else if (format == "aiff")
        codec = std::make_unique<juce::AiffAudioFormat>();
    else if (format == "ogg")
        codec = std::make_unique<juce::OggVorbisAudioFormat>();
    else
        codec = std::make_unique<juce::FlacAudioFormat>();

    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        codec->createWriterFor (stream.get(), audio.sampleRate, (unsigned int) audio.channels.size(), bitsPerSample, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();

    std::vector<const float*> pointers;
    for (const auto& channel : audio.channels)
        pointers.push_back (channel.data());

    ASSERT_TRUE (writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) audio.length()));
}

Audio impulse (int numChannels, double sampleRate, int length, int at, float amplitude)
{
    Audio audio;
    audio.sampleRate = sampleRate;
    audio.channels.assign ((size_t) numChannels, std::vector<float> ((size_t) length, 0.0f));

    for (auto& channel : audio.channels)
        channel[(size_t) at] = amplitude;

    return audio;
}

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
        Kr9Channel channel;
        channel.prepare (input.sampleRate, (int) ch);

        for (size_t i = 0; i < out.size(); ++i)
        {
            const float x = i < in.size() ? in[i] : 0.0f;
            out[i] = settings.bypass ? x : channel.process (x, decay, tone, level, (float) input.sampleRate);
        }

        output.channels.push_back (std::move (out));
    }

    return output;
}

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
    directory.setReadOnly (false, true);
    directory.deleteRecursively();
}

std::vector<std::string> CliTest::listing() const
{
    std::vector<std::string> names;

    for (const auto& entry : juce::RangedDirectoryIterator (directory, false, "*", juce::File::findFilesAndDirectories))
        names.push_back (entry.getFile().getFileName().toStdString());

    std::sort (names.begin(), names.end());
    return names;
}
} // namespace kr9clitest
