/*
 * Runs the render, impulse and demo commands on small clips and reads back what they write.
 * Expected samples come from engineOutput, fed with matching input and settings, and
 * expectSameSamples compares them without tolerance. Two tables feed the render tests: one
 * compares sample values across formats, block sizes and settings, the other output lengths under
 * fixed and automatic tails. Those tests write the input first, then run the command, and check
 * its exit code before reading the output.
 */
#include "CliFixture.h"

namespace kr9clitest
{
namespace
{
// A failed ASSERT or FAIL leaves this helper but not the calling test. Samples compare with ==, so
// 0.0 and -0.0 count as equal and a NaN never matches.
void expectSameSamples (const Audio& expected, const Audio& actual)
{
    ASSERT_EQ (expected.channels.size(), actual.channels.size());

    for (size_t ch = 0; ch < expected.channels.size(); ++ch)
    {
        const auto& want = expected.channels[ch];
        const auto& got = actual.channels[ch];
        // std::mismatch with three iterators reads as many samples from got as want holds, so a
        // shorter got would be read past its end without this check.
        ASSERT_EQ (want.size(), got.size()) << "channel " << ch;
        const auto mismatch = std::mismatch (want.begin(), want.end(), got.begin());

        if (mismatch.first != want.end())
            FAIL() << "channel " << ch << " differs first at sample " << (mismatch.first - want.begin()) << ": expected "
                   << *mismatch.first << ", got " << *mismatch.second;
    }
}

struct EngineCase
{
    const char* name;
    int numChannels;
    double sampleRate;
    const char* format;
    int bitsPerSample;
    std::vector<std::string> options;
    // What the engine gets directly. It must say the same as options, with defaults filled in:
    // StereoBypassed passes no tone or level, so its settings carry 0.6 and 0.5.
    Settings settings;
    double tailSeconds;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo (const EngineCase& c, std::ostream* os) { *os << c.name; }


class RenderMatchesEngine : public CliTest, public ::testing::WithParamInterface<EngineCase>
{
};

// Every case ends with a short fixed tail, so the reverberation after the
// input is compared too.
const EngineCase engineCases[] {
    { "StereoFloatWavDefaults", 2, 44100.0, "wav", 32, {}, {}, 0.1 },
    { "MonoFloatWav", 1, 48000.0, "wav", 32, { "--decay", "0.8", "--tone", "0.3", "--level", "0.9", "--block", "100" }, { 0.8f, 0.3f, 0.9f }, 0.05 },
    { "StereoAiff24BlockOfOne", 2, 96000.0, "aiff", 24, { "--decay=0.123", "--tone=1", "--level=0.25", "--block=1" }, { 0.123f, 1.0f, 0.25f }, 0.02 },
    { "MonoFlac16OffGridValues", 1, 44100.0, "flac", 16, { "--decay", "0.7777", "--tone", "0", "--level", "1", "--block", "4096" }, { 0.7777f, 0.0f, 1.0f }, 0.1 },
    { "StereoBypassed", 2, 48000.0, "wav", 24, { "--bypass", "--decay", "1" }, { 1.0f, 0.6f, 0.5f, true }, 0.05 },
};

TEST_P (RenderMatchesEngine, BitForBit)
{
    const auto& c = GetParam();
    const auto input = file (juce::String ("in.") + c.format);
    writeAudio (input, impulse (c.numChannels, c.sampleRate, 2000, 10, 0.9f), c.format, c.bitsPerSample);
    // The engine is fed the file as read back, not the generated impulse, so rounding to 16 or 24
    // bits is the same on both sides of the comparison.
    const auto dry = readAudio (input);
    ASSERT_TRUE (dry.has_value());

    std::vector<std::string> arguments { "render", input.getFullPathName().toStdString(), path ("out.wav"), "--plugin", builtBundle(),
                                         "--tail", juce::String (c.tailSeconds).toStdString() };
    arguments.insert (arguments.end(), c.options.begin(), c.options.end());
    const auto run = runKr9 (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.err, "");
    EXPECT_EQ (run.out, "");

    const auto wet = readAudio (file ("out.wav"));
    ASSERT_TRUE (wet.has_value());
    // The output is expected as 32-bit float whatever the input was, even 16-bit FLAC. Fewer bits
    // would round the samples and break the exact comparison below.
    EXPECT_TRUE (wet->isFloat);
    EXPECT_EQ (wet->bitsPerSample, 32u);
    EXPECT_EQ (wet->sampleRate, c.sampleRate);

    // Dry length plus the tail in whole samples: 2000 + 0.1 * 44100 gives 6410. Rounding rather
    // than truncating keeps a product just under a whole number from losing a sample.
    const auto length = dry->length() + (juce::int64) std::llround (c.tailSeconds * c.sampleRate);
    expectSameSamples (engineOutput (*dry, c.settings, length), *wet);
}

INSTANTIATE_TEST_SUITE_P (Cases, RenderMatchesEngine, ::testing::ValuesIn (engineCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

struct TailCase
{
    const char* name;
    int numChannels;
    double sampleRate;
    std::vector<std::string> options;
    float decayForAuto; // negative: the tail is fixed by the options
    double fixedSeconds;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo (const TailCase& c, std::ostream* os) { *os << c.name; }


class RenderTail : public CliTest, public ::testing::WithParamInterface<TailCase>
{
};

const TailCase tailCases[] {
    { "AutoAtDefaultDecay", 2, 44100.0, {}, 0.5f, 0.0 },
    { "AutoSpelledOut", 1, 48000.0, { "--tail", "auto", "--decay", "0" }, 0.0f, 0.0 },
    { "AutoAtLongestDecay", 2, 48000.0, { "--decay", "1" }, 1.0f, 0.0 },
    { "Seconds", 2, 44100.0, { "--tail", "0.25", "--decay", "1" }, -1.0f, 0.25 },
    { "None", 1, 44100.0, { "--tail", "0" }, -1.0f, 0.0 },
};

TEST_P (RenderTail, AppendsTheTail)
{
    const auto& c = GetParam();
    constexpr int inputLength = 1000;
    writeAudio (file ("in.wav"), impulse (c.numChannels, c.sampleRate, inputLength), "wav", 32);

    std::vector<std::string> arguments { "render", path ("in.wav"), path ("out.wav"), "--plugin", builtBundle() };
    arguments.insert (arguments.end(), c.options.begin(), c.options.end());
    const auto run = runKr9 (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto wet = readAudio (file ("out.wav"));
    ASSERT_TRUE (wet.has_value());
    EXPECT_EQ ((int) wet->channels.size(), c.numChannels);

    // The automatic tail is worked out from the decay, with one sample of rounding difference
    // allowed. A fixed tail must match exactly: 1000 + 0.25 * 44100 gives 12025.
    if (c.decayForAuto >= 0.0f)
        EXPECT_NEAR ((double) wet->length(), (double) (inputLength + reportedTailSamples (c.decayForAuto, c.sampleRate)), 1.0);
    else
        EXPECT_EQ (wet->length(), inputLength + (juce::int64) std::llround (c.fixedSeconds * c.sampleRate));
}

INSTANTIATE_TEST_SUITE_P (Cases, RenderTail, ::testing::ValuesIn (tailCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

using ImpulseCommand = CliTest;

TEST_F (ImpulseCommand, CapturesTheEngineResponseAndPlotsIt)
{
    const auto run = runKr9 ({ "impulse", path ("ir.wav"), "--rate", "44100", "--decay", "0.3", "--level", "0.7", "--tail", "0.5",
                               "--plot", path ("ir.png"), "--plugin", builtBundle() });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto response = readAudio (file ("ir.wav"));
    ASSERT_TRUE (response.has_value());
    EXPECT_EQ (response->sampleRate, 44100.0);
    // The command leaves out --tone, so the default 0.6 is filled in here.
    const Settings settings { 0.3f, 0.6f, 0.7f };
    // One input sample plus half a second of tail, 0.5 * 44100 = 22050, makes 22051 samples per
    // channel.
    expectSameSamples (engineOutput (impulse (2, 44100.0, 1), settings, 1 + 22050), *response);

    const auto plot = juce::ImageFileFormat::loadFrom (file ("ir.png"));
    ASSERT_TRUE (plot.isValid());
    EXPECT_GE (plot.getWidth(), 600);
    EXPECT_GE (plot.getHeight(), 400);
    // The list must match exactly, so a leftover extra file fails the test just as a missing
    // output does.
    EXPECT_EQ (listing(), (std::vector<std::string> { "ir.png", "ir.wav" }));
}

using DemoCommand = CliTest;

// The README's sequence: a generated dry clip, rendered, and the impulse plot.
TEST_F (DemoCommand, MakesADryClipThatRenders)
{
    const auto demo = runKr9 ({ "demo", path ("dry.wav"), "--rate", "44100", "--seconds", "3" });
    ASSERT_EQ (demo.exitCode, 0) << demo.err;

    const auto dry = readAudio (file ("dry.wav"));
    ASSERT_TRUE (dry.has_value());
    ASSERT_EQ (dry->channels.size(), 2u);
    EXPECT_EQ (dry->sampleRate, 44100.0);
    EXPECT_EQ (dry->length(), 3 * 44100);
    // Peak over both channels: the lower bound rules out a silent clip, the upper one a clip
    // beyond full scale.
    float peak = 0.0f;
    for (const auto& channel : dry->channels)
        for (float sample : channel)
            peak = std::max (peak, std::abs (sample));
    EXPECT_GT (peak, 0.1f);
    EXPECT_LE (peak, 1.0f);

    const auto render = runKr9 ({ "render", path ("dry.wav"), path ("wet.wav"), "--plugin", builtBundle() });
    ASSERT_EQ (render.exitCode, 0) << render.err;
    const auto wet = readAudio (file ("wet.wav"));
    ASSERT_TRUE (wet.has_value());
    // No --tail is given, so the automatic tail must make the result longer than the clip.
    EXPECT_GT (wet->length(), dry->length());
}
} // namespace
} // namespace kr9clitest
