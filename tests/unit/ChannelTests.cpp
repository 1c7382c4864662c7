/*
 * Feeds single channels one sample at a time and checks the output and the state read back through
 * the length, position and smoothed-control getters. Expected values are worked out by hand from
 * the 44.1 kHz line lengths, the 10 ms smoothing and the soft clipper's curve. Several tests rely
 * on the wet path staying silent until the shortest comb line has gone round, so early output
 * shows the dry path alone. Each test builds its own channels, so no state passes between them.
 */
#include "Kr9Channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The clipper's output for an input of 1: the excess over 0.85 is 0.15, giving 0.85 + 0.15 * tanh
// (1), about 0.964. Tests compare with it exactly, so the order of the float operations matters.
const float kneeAtOne = 0.85f + 0.15f * std::tanh ((1.0f - 0.85f) / 0.15f);

// Combs come first, then allpasses; the expected lists below depend on that order.
std::vector<int> allLengths (const Kr9Channel& channel)
{
    std::vector<int> lengths;
    for (int c = 0; c < Kr9Channel::numCombs; ++c)
        lengths.push_back (channel.combLength (c));
    for (int a = 0; a < Kr9Channel::numAllpasses; ++a)
        lengths.push_back (channel.allpassLength (a));
    return lengths;
}

// Takes its list by value, so the shared tables stay unchanged.
std::vector<int> plus (std::vector<int> lengths, int offset)
{
    for (auto& n : lengths)
        n += offset;
    return lengths;
}

struct LengthCase
{
    double rate;
    int channelIndex;
    std::vector<int> expected;
};

// The 44.1 kHz lengths scaled and rounded: 1116 * 48000 / 44100 = 1214.7 -> 1215. These tables
// must stay above lengthCases, which copies them during initialisation.
const std::vector<int> at48k { 1215, 1293, 1390, 1476, 1548, 1623, 1695, 1760, 605, 480, 371, 245 };
// Halves round away from zero: 1277 * 0.5 = 638.5 -> 639.
const std::vector<int> at22k { 558, 594, 639, 678, 711, 746, 779, 809, 278, 221, 171, 113 };

// Index 1 adds 23 samples after rounding. At 1 kHz the last allpass scales to 5.1 -> 5, so index 0
// is raised to 16 while index 1 gets 5 + 23 = 28.
const LengthCase lengthCases[] = {
    { 44100.0, 0, { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617, 556, 441, 341, 225 } },
    { 44100.0, 1, { 1139, 1211, 1300, 1379, 1445, 1514, 1580, 1640, 579, 464, 364, 248 } },
    { 48000.0, 0, at48k },
    { 48000.0, 1, plus (at48k, 23) },
    { 22050.0, 0, at22k },
    { 22050.0, 1, plus (at22k, 23) },
    // The floor comes after the spread: index 0 sits at 16, index 1 does not.
    { 1000.0, 0, { 25, 27, 29, 31, 32, 34, 35, 37, 16, 16, 16, 16 } },
    { 1000.0, 1, { 48, 50, 52, 54, 55, 57, 58, 60, 36, 33, 31, 28 } },
    { 100.0, 1, { 26, 26, 26, 26, 26, 26, 27, 27, 24, 24, 24, 24 } },
};
} // namespace

TEST (Kr9ChannelTest, DelayLengthsFollowRateIndexAndFloor)
{
    for (const auto& c : lengthCases)
    {
        Kr9Channel channel;
        channel.prepare (c.rate, c.channelIndex);
        EXPECT_EQ (allLengths (channel), c.expected) << "rate " << c.rate << " index " << c.channelIndex;
    }
}

TEST (Kr9ChannelTest, ImpulseResponseAt44kHasFirstEchoesAtTheCombLengths)
{
    struct EchoCase
    {
        int channelIndex;
        int firstEcho;
        int secondEcho;
    };

    // The run ends at the second comb's echo. The shortest allpass could repeat the first echo no
    // sooner than 1116 + 225 = 1341, after 1188, so the gap between the two echoes must be exactly
    // zero.
    for (const auto& c : { EchoCase { 0, 1116, 1188 }, EchoCase { 1, 1139, 1211 } })
    {
        Kr9Channel channel;
        channel.prepare (44100.0, c.channelIndex);
        std::vector<float> out;
        for (int n = 0; n <= c.secondEcho; ++n)
            out.push_back (channel.process (n == 0 ? 1.0f : 0.0f, 0.5f, 0.6f, 0.5f, 44100.0f));

        EXPECT_EQ (out[0], kneeAtOne);
        for (int n = 1; n < c.firstEcho; ++n)
            ASSERT_EQ (out[(size_t) n], 0.0f) << "sample " << n;
        EXPECT_NEAR (out[(size_t) c.firstEcho], 0.05f, 1.0e-6f);
        for (int n = c.firstEcho + 1; n < c.secondEcho; ++n)
            ASSERT_EQ (out[(size_t) n], 0.0f) << "sample " << n;
        EXPECT_NEAR (out[(size_t) c.secondEcho], 0.05f, 1.0e-6f);
    }
}

TEST (Kr9ChannelTest, SmoothingHasA10msTimeConstant)
{
    // 10 ms is 441 samples at 44.1 kHz, so each sample closes about 0.23 % of the gap to the
    // target. The level starts at 0.5 and heads for 1, while decay and tone are already at their
    // targets.
    const float a = 1.0f - std::exp (-1.0f / 441.0f);
    Kr9Channel channel;
    channel.prepare (44100.0, 0);

    channel.process (0.0f, 0.5f, 0.6f, 1.0f, 44100.0f);
    EXPECT_FLOAT_EQ (channel.getSmoothedLevel(), 0.5f + 0.5f * a);
    EXPECT_EQ (channel.getSmoothedDecay(), 0.5f);
    EXPECT_FLOAT_EQ (channel.getSmoothedTone(), 0.6f);

    for (int n = 1; n < 441; ++n)
        channel.process (0.0f, 0.5f, 0.6f, 1.0f, 44100.0f);
    // After 441 steps in all, 1/e of the 0.5 gap is left: 1 - 0.184 = 0.816.
    EXPECT_NEAR (channel.getSmoothedLevel(), 1.0f - 0.5f * std::pow (1.0f - a, 441.0f), 1.0e-5f);
    EXPECT_NEAR (channel.getSmoothedLevel(), 1.0f - 0.5f * std::exp (-1.0f), 1.0e-3f);
}

TEST (Kr9ChannelTest, DrySignalPassesTheSoftClipper)
{
    struct ClipCase
    {
        float input;
        float level;
        float expected;
    };
    const ClipCase cases[] = {
        { 0.5f, 0.5f, 0.5f },
        { 0.85f, 0.5f, 0.85f },
        { -0.85f, 0.5f, -0.85f },
        { 1.0f, 0.5f, kneeAtOne },
        { -1.0f, 0.5f, -kneeAtOne },
        { 1.0f, 0.0f, kneeAtOne },
        { 10.0f, 0.5f, 1.0f },
        { -1000.0f, 0.5f, -1.0f },
        { 0.0f, 0.5f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // A new channel for each case has no echoes yet, so the first output is the clipped input
        // whatever the level.
        Kr9Channel fresh;
        EXPECT_EQ (fresh.process (c.input, 0.5f, 0.6f, c.level, 44100.0f), c.expected) << "input " << c.input;
    }
}

TEST (Kr9ChannelTest, UnpreparedChannelPreparesItselfAsIndexZero)
{
    Kr9Channel channel;
    EXPECT_FALSE (channel.isPrepared());
    EXPECT_EQ (channel.process (1.0f, 0.5f, 0.6f, 0.5f, 44100.0f), kneeAtOne);
    Kr9Channel reference;
    reference.prepare (44100.0, 0);
    EXPECT_EQ (allLengths (channel), allLengths (reference));
}

TEST (Kr9ChannelTest, ResetSilencesButKeepsPositionsAndControls)
{
    Kr9Channel channel;
    channel.prepare (48000.0, 1);
    // Longer than the longest line here, 1760 + 23 = 1783 samples, so the comb lines are full of
    // signal before the reset.
    for (int n = 0; n < 3000; ++n)
        channel.process (std::sin ((float) n * 0.01f) * 0.7f, 0.9f, 0.2f, 1.0f, 48000.0f);

    const auto lengths = allLengths (channel);
    std::vector<int> positions;
    for (int c = 0; c < Kr9Channel::numCombs; ++c)
        positions.push_back (channel.combPosition (c));
    for (int a = 0; a < Kr9Channel::numAllpasses; ++a)
        positions.push_back (channel.allpassPosition (a));
    const float decay = channel.getSmoothedDecay(), tone = channel.getSmoothedTone(), level = channel.getSmoothedLevel();

    channel.reset();

    EXPECT_EQ (allLengths (channel), lengths);
    std::vector<int> positionsAfter;
    for (int c = 0; c < Kr9Channel::numCombs; ++c)
        positionsAfter.push_back (channel.combPosition (c));
    for (int a = 0; a < Kr9Channel::numAllpasses; ++a)
        positionsAfter.push_back (channel.allpassPosition (a));
    EXPECT_EQ (positionsAfter, positions);
    EXPECT_EQ (channel.getSmoothedDecay(), decay);
    EXPECT_EQ (channel.getSmoothedTone(), tone);
    EXPECT_EQ (channel.getSmoothedLevel(), level);

    // No reverberation left: a sample comes back soft-clipped only, and the
    // following silence stays silent for a whole line length.
    EXPECT_EQ (channel.process (1.0f, 0.9f, 0.2f, 1.0f, 48000.0f), kneeAtOne);
    // Stays below the shortest comb, 1215 + 23 = 1238 samples, so the sample just fed in cannot
    // echo yet.
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (channel.process (0.0f, 0.9f, 0.2f, 1.0f, 48000.0f), 0.0f);
}

TEST (Kr9ChannelTest, ResetOnAnUnpreparedChannelKeepsItEmpty)
{
    Kr9Channel channel;
    channel.reset();
    EXPECT_FALSE (channel.isPrepared());
}

TEST (Kr9ChannelTest, LongestDecayAndBrightestToneStillDieAway)
{
    Kr9Channel channel;
    channel.prepare (44100.0, 0);
    channel.process (1.0f, 1.0f, 1.0f, 1.0f, 44100.0f);

    auto peakOver = [&channel] (int samples)
    {
        float peak = 0.0f;
        for (int n = 0; n < samples; ++n)
            peak = std::max (peak, std::abs (channel.process (0.0f, 1.0f, 1.0f, 1.0f, 44100.0f)));
        return peak;
    };

    const float firstSecond = peakOver (44100);
    // Called only to move the channel on through seconds two to nine.
    peakOver (44100 * 8);
    const float tenthSecond = peakOver (44100);
    // Proves there was a tail to decay; without it, a nearly silent channel would make the next
    // check say little.
    EXPECT_GT (firstSecond, 0.01f);
    EXPECT_LT (tenthSecond, firstSecond * 0.01f);
}
