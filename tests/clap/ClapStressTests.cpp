// The CLAP plug-in driven as roughly as the other formats are: instances that
// come and go, activations at many rates with odd blocks, non-finite input,
// and automation, state saves and parameter reads from other threads while
// the audio runs.

#include "ClapFixture.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

using namespace kr9claptest;
using kr9test::firstDifference;

namespace
{
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
} // namespace

TEST (ClapStress, InstancesComeAndGoSomeNeverActivated)
{
    std::vector<std::unique_ptr<kr9clap::ClapPlugin>> instances;
    for (int i = 0; i < 12; ++i)
    {
        instances.push_back (createPedal());
        ASSERT_NE (instances.back(), nullptr);
        auto& plugin = *instances.back();
        if (i % 3 != 0)
        {
            ASSERT_TRUE (plugin.activate (i % 2 == 0 ? 48000.0 : 96000.0, 1, 64));
            renderThroughClap (plugin, kr9test::stereoNoise (128), 64);
        }
        if (i % 4 == 1)
            plugin.deactivate();
    }

    // Out of creation order, as a DAW closing tracks.
    for (size_t i = 0; i < instances.size(); i += 2)
        instances[i].reset();
    instances.clear();
}

// Each activation starts the network from silence at its rate: every render
// after one equals a fresh literal model's, whatever ran before.
TEST (ClapStress, ActivationsAtEveryRateWithOddBlocks)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    const double rates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 1, 7, 64, 513, 1000 };
    const std::vector<Change> settings { { 0, decayId, 0.9 }, { 0, levelId, 0.8 } };

    for (size_t activation = 0; activation < 2 * std::size (rates); ++activation)
    {
        const double rate = rates[activation % std::size (rates)];
        const int blockSize = blockSizes[activation % std::size (blockSizes)];
        SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize);

        ASSERT_TRUE (plugin->activate (rate, 1, (uint32_t) blockSize));
        const auto input = kr9test::stereoNoise (3000);
        // The values set in the first activation stay set for the later ones.
        const auto& sent = activation == 0 ? settings : std::vector<Change> {};
        EXPECT_EQ (firstDifference (renderThroughClap (*plugin, input, blockSize, sent),
                                    literalRenderWithChanges (input, rate, {}, settings)), "");
        // Every other time the host stops processing first, as some do.
        if (activation % 2 == 0)
            plugin->stopProcessing();
        plugin->deactivate();
    }
}

namespace
{
struct PoisonCase
{
    const char* name;
    int numChannels;
    int poisonedChannel;
    float value;
    int blockSize;
    int position;
};

void PrintTo (const PoisonCase& c, std::ostream* os) { *os << c.name; }

const PoisonCase poisonCases[] {
    { "NaNMidBlockStereoRight", 2, 1, std::numeric_limits<float>::quiet_NaN(), 512, 200 },
    { "PositiveInfinityFirstSampleStereoLeft", 2, 0, std::numeric_limits<float>::infinity(), 256, 0 },
    { "NegativeInfinityLastSampleMono", 1, 0, -std::numeric_limits<float>::infinity(), 333, 332 },
    { "SignallingNaNSingleSampleBlocks", 2, 0, std::numeric_limits<float>::signaling_NaN(), 1, 0 },
};

class ClapNonFiniteInput : public ::testing::TestWithParam<PoisonCase> {};
} // namespace

// A bad sample must not outlive its block: the channel that took it restarts
// from silence, and the rest matches the literal model bit for bit.
TEST_P (ClapNonFiniteInput, ChannelRecoversFromSilenceAfterTheBlock)
{
    const auto& c = GetParam();
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    if (c.numChannels == 1)
    {
        ASSERT_TRUE (plugin->selectAudioPortsConfig (1));
    }
    ASSERT_TRUE (plugin->activate (44100.0, 1, (uint32_t) c.blockSize));
    ASSERT_TRUE (plugin->startProcessing());

    literal::Processor model;
    model.prepare (44100.0);
    const Controls controls { heldValue (decayId, 0.9), 0.6f, heldValue (levelId, 0.8), 0.0f };
    const int warmUpBlocks = std::max (1, 3000 / c.blockSize), totalBlocks = warmUpBlocks + std::max (3, 6000 / c.blockSize);
    const auto signals = kr9test::stereoNoise (totalBlocks * c.blockSize);

    kr9clap::InputEvents events;
    kr9clap::OutputEvents out;
    for (int block = 0; block < totalBlocks; ++block)
    {
        const bool poisoned = block == warmUpBlocks;
        const auto start = (size_t) (block * c.blockSize);
        Stereo audio, expected;
        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            audio.emplace_back (signals[(size_t) ch].begin() + (long) start, signals[(size_t) ch].begin() + (long) start + c.blockSize);
            expected.push_back (audio.back());
        }
        if (poisoned)
            audio[(size_t) c.poisonedChannel][(size_t) c.position] = c.value;

        events.clear();
        if (block == 0)
            for (const auto& [id, value] : { std::pair { decayId, 0.9 }, std::pair { levelId, 0.8 } })
                events.addParamValue (0, id, value);
        float* channels[] { audio[0].data(), c.numChannels > 1 ? audio[1].data() : nullptr };
        plugin->process (channels, channels, (uint32_t) c.numChannels, (uint32_t) c.blockSize, events, out);
        model.processBlock (expected, controls.decay, controls.tone, controls.level, 0.0f);

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            // In the poisoned block the bad sample and what follows it in that
            // channel may be anything, as for the processor itself.
            const int checked = poisoned && ch == c.poisonedChannel ? c.position : c.blockSize;
            for (int n = 0; n < checked; ++n)
            {
                const auto got = audio[(size_t) ch][(size_t) n];
                ASSERT_TRUE (sameBits (got, expected[(size_t) ch][(size_t) n]))
                    << "block " << block << " channel " << ch << " sample " << n << ": " << got << " vs " << expected[(size_t) ch][(size_t) n];
            }
        }
        if (poisoned)
            model.channels[c.poisonedChannel].reset();
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, ClapNonFiniteInput, ::testing::ValuesIn (poisonCases),
                          [] (const auto& entry) { return std::string (entry.param.name); });

// The audio thread automates every parameter between short blocks while the
// main thread saves the state, reads values and texts, and runs the host's
// timers; nothing may come out non-finite or subnormal.
TEST (ClapStress, AutomationWhileTheMainThreadReadsAndSaves)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (48000.0, 1, 256));

    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 }, blocks { 0 };
    std::thread audio ([&]
    {
        EXPECT_TRUE (plugin->startProcessing());
        TestRandom random (5);
        kr9clap::InputEvents events;
        kr9clap::OutputEvents out;
        Stereo block (2, std::vector<float> (256));
        const clap_id ids[] { decayId, toneId, levelId, bypassId };
        while (! stop.load() || blocks.load() < 200)
        {
            events.clear();
            out.clear();
            const auto length = 1 + random.next() % 256;
            for (int e = 0; e < 4; ++e)
            {
                const auto id = ids[random.next() % 4];
                const double value = id == bypassId ? (random.next() % 6 == 0 ? 1.0 : 0.0) : random.unit();
                events.addParamValue (random.next() % length, id, value);
            }
            for (auto& channel : block)
                for (auto& s : channel)
                    s = random.bipolar() * 1.5f;
            float* channels[] { block[0].data(), block[1].data() };
            plugin->process (channels, channels, 2, length, events, out);
            for (const auto& channel : block)
                for (size_t n = 0; n < length; ++n)
                    bad += (! std::isfinite (channel[n]) || std::fpclassify (channel[n]) == FP_SUBNORMAL) ? 1 : 0;
            ++blocks;
        }
        plugin->stopProcessing();
    });

    for (int i = 0; i < 300; ++i)
    {
        EXPECT_TRUE (plugin->saveState().has_value());
        for (const auto id : { decayId, toneId, levelId, bypassId })
        {
            const auto value = plugin->paramValue (id);
            ASSERT_TRUE (value.has_value());
            EXPECT_TRUE (*value >= 0.0 && *value <= 1.0) << *value;
            EXPECT_TRUE (plugin->valueToText (id, *value).has_value());
        }
        plugin->pump();
    }
    stop.store (true);
    audio.join();
    EXPECT_EQ (bad.load(), 0);
}
