#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Runs the built kr9 as a user would and inspects what it leaves behind.
namespace kr9clitest
{
struct RunResult
{
    int exitCode = -1;
    std::string out, err;
    bool timedOut = false;
    bool killed = false;
};

// Runs kr9 with the arguments; `environment` entries override the parent's.
// With a time limit, a run still going after it is killed and marked timedOut.
// With `killWhen`, asked every few milliseconds while kr9 runs, kr9 is killed
// (as by SIGKILL) once it says so, and marked killed.
RunResult runKr9 (const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment = {},
                  double timeLimitSeconds = 0.0, const std::function<bool()>& killWhen = {});

std::string builtBundle();

// Samples per channel, as read back through the framework's readers.
struct Audio
{
    double sampleRate = 0.0;
    std::vector<std::vector<float>> channels;
    unsigned int bitsPerSample = 0;
    bool isFloat = false;

    juce::int64 length() const { return channels.empty() ? 0 : (juce::int64) channels[0].size(); }
};

std::optional<Audio> readAudio (const juce::File& file);

// Writes the audio with the given format ("wav", "aiff", "flac" or "ogg") and
// bit depth (which Ogg Vorbis ignores).
void writeAudio (const juce::File& file, const Audio& audio, const juce::String& format, int bitsPerSample);

// An impulse of `amplitude` at sample `at` in every channel, then silence.
Audio impulse (int numChannels, double sampleRate, int length, int at = 0, float amplitude = 1.0f);

// The pedal's settings as the plug-in holds them: snapped to its 0.001 steps.
struct Settings
{
    float decay = 0.5f, tone = 0.6f, level = 0.5f;
    bool bypass = false;
};

float onPluginGrid (float value);

// What the processor makes of `input` followed by silence up to `length`
// samples: channel ch through the engine's channel ch, sample by sample.
Audio engineOutput (const Audio& input, const Settings& settings, juce::int64 length);

// The tail the plug-in reports for a decay, in samples at the rate.
juce::int64 reportedTailSamples (float decay, double sampleRate);

// A fresh directory per test, removed afterwards.
class CliTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File file (const juce::String& name) const { return directory.getChildFile (name); }
    std::string path (const juce::String& name) const { return file (name).getFullPathName().toStdString(); }

    // Names of everything in the directory, sorted: shows stray temporary files.
    std::vector<std::string> listing() const;

    juce::File directory;
};
} // namespace kr9clitest
