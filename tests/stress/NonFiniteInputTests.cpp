#include "LiteralModel.h"
#include "StressSupport.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <limits>

// A non-finite input sample must not outlive its block: the channel that took
// it is silenced afterwards, and from the next block on the processor matches
// the literal model with that channel reset at the same point. Everything
// before the bad sample, and the other channel, stays bit-exact.
namespace
{
using stress::sameBits;

struct PoisonCase
{
    const char* name;
    int numChannels;
    int poisonedChannel;
    float value;
    int blockSize;
    int position; // within the poisoned block
    int poisonedBlocks; // consecutive blocks carrying the value at that position
    double rate;
};

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

const PoisonCase poisonCases[] = {
    { "NaNFirstSampleStereoLeft", 2, 0, nan, 512, 0, 1, 44100.0 },
    { "NaNMidBlockStereoRight", 2, 1, nan, 512, 200, 1, 44100.0 },
    { "NaNLastSampleStereoLeft", 2, 0, nan, 512, 511, 1, 48000.0 },
    { "PositiveInfinityStereoLeft", 2, 0, inf, 256, 77, 1, 44100.0 },
    { "NegativeInfinityStereoRight", 2, 1, -inf, 256, 255, 1, 96000.0 },
    { "NaNMono", 1, 0, nan, 333, 100, 1, 44100.0 },
    { "PositiveInfinityMono", 1, 0, inf, 64, 0, 1, 8000.0 },
    { "NegativeInfinityMono", 1, 0, -inf, 1, 0, 1, 44100.0 },
    { "SignallingNaNOddBlock", 2, 0, std::numeric_limits<float>::signaling_NaN(), 17, 16, 1, 44100.0 },
    { "NaNInSeveralBlocksInARow", 2, 1, nan, 128, 5, 4, 22050.0 },
    { "InfinityInSeveralBlocksInARow", 1, 0, inf, 1000, 999, 3, 192000.0 },
};

void PrintTo (const PoisonCase& c, std::ostream* os) { *os << c.name; }

class NonFiniteInputTest : public ::testing::TestWithParam<PoisonCase>
{
};

TEST_P (NonFiniteInputTest, ChannelRecoversFromSilenceAfterTheBlock)
{
    const auto& c = GetParam();

    Kr9Processor processor;
    ASSERT_TRUE (processor.setBusesLayout (stress::layoutOf (c.numChannels)));
    processor.prepareToPlay (c.rate, c.blockSize);
    stress::setNatural (processor, "decay", 0.9f);
    stress::setNatural (processor, "level", 0.8f);

    literal::Processor model;
    model.prepare (c.rate);

    const int warmUpBlocks = juce::jmax (1, 3000 / c.blockSize);
    const int recoveryBlocks = juce::jmax (3, 6000 / c.blockSize);
    const int totalBlocks = warmUpBlocks + c.poisonedBlocks + recoveryBlocks;
    std::vector<std::vector<float>> signals;
    for (int ch = 0; ch < c.numChannels; ++ch)
        signals.push_back (testSignal (totalBlocks * c.blockSize, 7u + (std::uint32_t) ch));

    const float decay = processor.parameters.getRawParameterValue ("decay")->load();
    const float tone = processor.parameters.getRawParameterValue ("tone")->load();
    const float level = processor.parameters.getRawParameterValue ("level")->load();

    for (int block = 0; block < totalBlocks; ++block)
    {
        const bool poisoned = block >= warmUpBlocks && block < warmUpBlocks + c.poisonedBlocks;
        const int start = block * c.blockSize;

        juce::AudioBuffer<float> buffer (c.numChannels, c.blockSize);
        std::vector<std::vector<float>> expected ((size_t) c.numChannels);
        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            const float* source = signals[(size_t) ch].data() + start;
            buffer.copyFrom (ch, 0, source, c.blockSize);
            // The model takes the block with the bad sample left out.
            expected[(size_t) ch].assign (source, source + c.blockSize);
        }
        if (poisoned)
            buffer.setSample (c.poisonedChannel, c.position, c.value);

        stress::process (processor, buffer);
        model.processBlock (expected, decay, tone, level, 0.0f);

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            // In the poisoned block the bad sample and what follows it in that
            // channel are allowed to be anything.
            const int checked = poisoned && ch == c.poisonedChannel ? c.position : c.blockSize;
            for (int n = 0; n < checked; ++n)
                ASSERT_TRUE (sameBits (buffer.getSample (ch, n), expected[(size_t) ch][(size_t) n]))
                    << "block " << block << " channel " << ch << " sample " << n << ": " << buffer.getSample (ch, n)
                    << " vs " << expected[(size_t) ch][(size_t) n];
        }

        if (poisoned)
            model.channels[c.poisonedChannel].reset();
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, NonFiniteInputTest, ::testing::ValuesIn (poisonCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (NonFiniteInputTest, BypassedBadInputPassesThroughAndLeavesTheReverbClean)
{
    // While bypassed the block is not touched, so nothing enters the lines.
    Kr9Processor processor;
    processor.prepareToPlay (44100.0, 64);
    stress::setNatural (processor, "bypass", 1.0f);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 3, nan);
    buffer.setSample (1, 9, inf);
    stress::process (processor, buffer);
    EXPECT_TRUE (std::isnan (buffer.getSample (0, 3)));
    EXPECT_EQ (buffer.getSample (1, 9), inf);

    stress::setNatural (processor, "bypass", 0.0f);
    for (int block = 0; block < 100; ++block)
    {
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        buffer.setSample (1, 0, -0.5f);
        stress::process (processor, buffer);
        ASSERT_EQ (stress::describeBadSample (buffer), "") << "block " << block;
    }
}
} // namespace
