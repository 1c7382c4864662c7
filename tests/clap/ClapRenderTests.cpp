// Renders through the CLAP plug-in, bit for bit the literal model's: at the
// default, set and off-grid values, in blocks of 1, 131 and 512, in place or
// not, with values changed mid-block at exactly their sample, through the
// switch, and mono.

#include "ClapFixture.h"
#include "../common/NonAsciiFolder.h"

#include <algorithm>
#include <cmath>

using namespace kr9claptest;
using kr9test::firstDifference;

namespace
{
constexpr double sampleRate = 44100.0;

struct RenderCase
{
    const char* name;
    std::vector<Change> settings; // sent at sample 0
    int blockSize;
    bool inPlace;
};

void PrintTo (const RenderCase& c, std::ostream* os) { *os << c.name; }

const RenderCase renderCases[] {
    { "DefaultsBlocksOf512", {}, 512, true },
    { "DefaultsBlocksOf1", {}, 1, true },
    { "SetValuesBlocksOf131", { { 0, decayId, 0.85 }, { 0, toneId, 0.2 }, { 0, levelId, 0.9 } }, 131, false },
    { "SetValuesBlocksOf1", { { 0, decayId, 0.93 }, { 0, toneId, 0.12 }, { 0, levelId, 0.8 } }, 1, false },
    { "OffGridValuesBlocksOf512", { { 0, decayId, 0.12345 }, { 0, toneId, 0.98765 }, { 0, levelId, 0.33333 } }, 512, false },
    { "OffGridValuesBlocksOf131", { { 0, decayId, 0.7777777 }, { 0, toneId, 0.0004 }, { 0, levelId, 0.9996 } }, 131, true },
};

class ClapRender : public ::testing::TestWithParam<RenderCase> {};
} // namespace

TEST_P (ClapRender, EqualsTheLiteralModel)
{
    const auto& c = GetParam();
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (sampleRate, 1, (uint32_t) c.blockSize));

    const auto input = kr9test::stereoNoise (c.blockSize == 1 ? 20000 : (int) sampleRate);
    const auto got = renderThroughClap (*plugin, input, c.blockSize, c.settings, c.inPlace);
    EXPECT_EQ (firstDifference (got, literalRenderWithChanges (input, sampleRate, {}, c.settings)), "");

    // The plug-in holds the values on its grid, as its value texts show them.
    for (const auto& setting : c.settings)
        EXPECT_EQ (valueOf (*plugin, setting.id), heldValue (setting.id, setting.value)) << setting.id;
}

INSTANTIATE_TEST_SUITE_P (Cases, ClapRender, ::testing::ValuesIn (renderCases),
                          [] (const auto& entry) { return std::string (entry.param.name); });

namespace
{
struct MidBlockCase
{
    const char* name;
    std::vector<Change> changes;
    int blockSize;
};

void PrintTo (const MidBlockCase& c, std::ostream* os) { *os << c.name; }

// Offsets inside blocks, at their first and last samples, several in one
// block, and two for one parameter at the same sample (the later one wins).
const MidBlockCase midBlockCases[] {
    { "OneChangeInsideABlock", { { 300, decayId, 0.9 } }, 512 },
    { "FirstAndLastSamplesOfBlocks", { { 512, toneId, 0.1 }, { 1023, levelId, 0.95 }, { 1535, decayId, 0.2 } }, 512 },
    { "SeveralInOneOddBlock", { { 131 * 3 + 7, decayId, 0.3 }, { 131 * 3 + 50, toneId, 0.999 }, { 131 * 3 + 50, decayId, 0.6 },
                                { 131 * 3 + 130, levelId, 0.05 } }, 131 },
    { "SameParameterTwiceAtOneSample", { { 700, levelId, 0.1 }, { 700, levelId, 0.7 } }, 512 },
    { "OffGridMidBlock", { { 2000, decayId, 0.123456 }, { 2001, toneId, 0.876543 } }, 512 },
};

class ClapMidBlockChange : public ::testing::TestWithParam<MidBlockCase> {};
} // namespace

TEST_P (ClapMidBlockChange, TakesEffectAtExactlyItsSample)
{
    const auto& c = GetParam();
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (sampleRate, 1, (uint32_t) c.blockSize));

    const auto input = kr9test::stereoNoise (8192);
    const auto got = renderThroughClap (*plugin, input, c.blockSize, c.changes);
    EXPECT_EQ (firstDifference (got, literalRenderWithChanges (input, sampleRate, {}, c.changes)), "");
}

INSTANTIATE_TEST_SUITE_P (Cases, ClapMidBlockChange, ::testing::ValuesIn (midBlockCases),
                          [] (const auto& entry) { return std::string (entry.param.name); });

TEST (ClapBypass, ReturnsTheInputAndTheReverbRestartsFromSilence)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (sampleRate, 1, 256));

    // On mid-block while the reverb rings, off again mid-block later.
    const std::vector<Change> changes { { 0, decayId, 0.95 }, { 3000, bypassId, 1.0 }, { 6100, bypassId, 0.0 } };
    const auto input = kr9test::stereoNoise (12000);
    const auto got = renderThroughClap (*plugin, input, 256, changes);
    EXPECT_EQ (firstDifference (got, literalRenderWithChanges (input, sampleRate, {}, changes)), "");

    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t n = 3000; n < 6100; ++n)
            ASSERT_EQ (got[ch][n], input[ch][n]) << "channel " << ch << " sample " << n << " while bypassed";

    // After un-bypass the network starts empty: silence in, silence out.
    Stereo silent (2, std::vector<float> (2048, 0.0f));
    std::vector<Change> offAgain { { 0, bypassId, 1.0 }, { 1024, bypassId, 0.0 } };
    const auto quiet = renderThroughClap (*plugin, silent, 256, offAgain);
    for (const auto& channel : quiet)
        for (const float s : channel)
            ASSERT_EQ (s, 0.0f);
    EXPECT_EQ (valueOf (*plugin, bypassId), 0.0f);
}

TEST (ClapMono, TheMonoConfigurationRendersTheLeftChannelsNetwork)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->selectAudioPortsConfig (1));
    ASSERT_TRUE (plugin->activate (48000.0, 1, 333));

    const Stereo input { kr9test::stereoNoise (20000)[0] };
    const std::vector<Change> changes { { 0, decayId, 0.1234 }, { 5000, toneId, 0.3 } };
    const auto got = renderThroughClap (*plugin, input, 333, changes);
    EXPECT_EQ (firstDifference (got, literalRenderWithChanges (input, 48000.0, {}, changes)), "");
}

// Silent input asks to sleep while the network holds nothing, not while it
// rings; a reset empties it and keeps the values.
TEST (ClapSleep, SilenceAsksToSleepOnlyWhileTheNetworkIsEmpty)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (sampleRate, 1, 512));
    ASSERT_TRUE (plugin->startProcessing());

    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    float* channels[] { left.data(), right.data() };
    kr9clap::InputEvents none;
    kr9clap::OutputEvents out;
    EXPECT_EQ (plugin->process (channels, channels, 2, 512, none, out), CLAP_PROCESS_SLEEP) << "silent from the start";

    kr9clap::InputEvents longDecay;
    longDecay.addParamValue (0, decayId, 0.9);
    left[0] = right[0] = 1.0f;
    EXPECT_EQ (plugin->process (channels, channels, 2, 512, longDecay, out), CLAP_PROCESS_CONTINUE) << "ringing";

    plugin->stopProcessing();
    plugin->reset();
    ASSERT_TRUE (plugin->startProcessing());
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    EXPECT_EQ (plugin->process (channels, channels, 2, 512, none, out), CLAP_PROCESS_SLEEP) << "the tail outlived the reset";
    EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float s) { return std::fpclassify (s) == FP_ZERO; }));
    plugin->pump();
    EXPECT_EQ (valueOf (*plugin, decayId), heldValue (decayId, 0.9));
}

// The output's constant_mask says which channels hold only zeros, so hosts
// can skip work downstream; a block with any sound in it is never marked.
TEST (ClapConstantOutput, MarksTheChannelsThatHoldOnlyZerosAndNoOthers)
{
    struct Block
    {
        const char* what;
        float firstSample; // the rest of the input is silent
        double bypass;
        uint64_t expectedMask;
    };
    const Block blocks[] {
        { "silent from the start", 0.0f, 0.0, 0b11 },
        { "an impulse", 1.0f, 0.0, 0b00 },
        { "silence in while the tail rings", 0.0f, 0.0, 0b00 },
        { "silence in, bypassed", 0.0f, 1.0, 0b11 },
        { "an impulse, bypassed", 0.5f, 1.0, 0b00 },
    };

    // Blocks long enough that the one after an impulse holds its tail.
    constexpr uint32_t length = 4096;
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (sampleRate, 1, length));
    ASSERT_TRUE (plugin->startProcessing());
    for (const auto& block : blocks)
    {
        SCOPED_TRACE (block.what);
        std::vector<float> left (length, 0.0f), right (length, 0.0f);
        left[0] = right[0] = block.firstSample;
        float* channels[] { left.data(), right.data() };
        kr9clap::InputEvents events;
        events.addParamValue (0, bypassId, block.bypass);
        kr9clap::OutputEvents out;
        plugin->process (channels, channels, 2, length, events, out);
        EXPECT_EQ (plugin->lastOutputConstantMask(), block.expectedMask);
    }

    // The mono configuration marks its one channel.
    plugin->stopProcessing();
    plugin->deactivate();
    ASSERT_TRUE (plugin->selectAudioPortsConfig (1));
    ASSERT_TRUE (plugin->activate (sampleRate, 1, length));
    ASSERT_TRUE (plugin->startProcessing());
    std::vector<float> mono (length, 0.0f);
    float* channel[] { mono.data() };
    kr9clap::InputEvents none;
    kr9clap::OutputEvents out;
    plugin->process (channel, channel, 1, length, none, out);
    EXPECT_EQ (plugin->lastOutputConstantMask(), 0b1u);
}

namespace
{
const SparseHost sparseHosts[] {
    { "Everything", true, true, true },
    { "NoRequestCallback", true, true, false },
    { "NoTimers", false, true, true },
    { "NoTimersOrDescriptors", false, false, true },
    { "NothingOptional", false, false, false },
};

class ClapInSparseHost : public ::testing::TestWithParam<SparseHost> {};
} // namespace

// The pedal loads, plays and winds down in each host without breaking the
// host's rules (which fails the test through the fixture).
TEST_P (ClapInSparseHost, PlaysTheLiteralModelsSound)
{
    auto plugin = createPedal (GetParam().options());
    ASSERT_NE (plugin, nullptr);
    plugin->pump();
    ASSERT_TRUE (plugin->activate (sampleRate, 1, 256));

    const std::vector<Change> changes { { 100, decayId, 0.8 }, { 700, toneId, 0.2 } };
    const auto input = kr9test::stereoNoise (2048);
    const auto got = renderThroughClap (*plugin, input, 256, changes);
    EXPECT_EQ (firstDifference (got, literalRenderWithChanges (input, sampleRate, {}, changes)), "");
    plugin->stopProcessing();
    plugin->deactivate();
    EXPECT_EQ (valueOf (*plugin, decayId), heldValue (decayId, 0.8));
}

INSTANTIATE_TEST_SUITE_P (Hosts, ClapInSparseHost, ::testing::ValuesIn (sparseHosts),
                          [] (const auto& entry) { return std::string (entry.param.name); });

// A copy of the file in a folder named with spaces and letters beyond ASCII
// opens and plays the literal model's sound.
TEST (ClapPaths, ACopyInAFolderNamedBeyondAsciiPlaysTheLiteralModel)
{
    const auto folder = kr9test::freshNonAsciiFolder (juce::File (KR9_TEST_SCRATCH));
    ASSERT_TRUE (folder.isDirectory());
    const juce::File built (KR9_CLAP_FILE);
    const auto copy = folder.getChildFile (built.getFileName());
    ASSERT_TRUE (built.copyFileTo (copy));

    auto module = openModule (copy.getFullPathName().toStdString());
    ASSERT_NE (module, nullptr);
    auto plugin = createPedalFrom (module);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (sampleRate, 1, 512));
    const auto input = kr9test::stereoNoise ((int) sampleRate);
    EXPECT_EQ (firstDifference (renderThroughClap (*plugin, input, 512), literalRenderWithChanges (input, sampleRate, {}, {})), "");
}
