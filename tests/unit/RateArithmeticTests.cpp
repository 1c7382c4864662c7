// What the engine computes from the sample rate, held to the bits the pedal
// has always had: the delay lengths (rounded by the engine's own arithmetic)
// and the smoothing coefficient (from the engine's own exponential), so that
// no C library decides them.
#include "Kr9Channel.h"
#include "Kr9Exponential.h"
#include "SystemMathLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
std::uint32_t bitsOf (float v)
{
    std::uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

float fromBits (std::uint32_t b)
{
    float v;
    std::memcpy (&v, &b, sizeof v);
    return v;
}

float coefficientFor (float rate) { return 1.0f - kr9math::exp (-1.0f / (rate * 0.01f)); }

// The lengths as the engine computed them with the C library's round, where
// that rounds exactly (glibc's; MinGW's takes 0.49999999999999994 to 1).
int lengthByRound (int reference, double rate, int channelIndex)
{
    const double scaled = std::round ((double) reference * (rate / 44100.0));
    int n = (scaled >= 0.0 && scaled < 1.0e9) ? (int) scaled : 0;
    if (channelIndex == 1)
        n += Kr9Channel::stereoSpread;
    return n < Kr9Channel::minimumLength + 1 ? Kr9Channel::minimumLength : n;
}

std::vector<int> referenceLengths()
{
    std::vector<int> all (Kr9Channel::combReferenceLengths.begin(), Kr9Channel::combReferenceLengths.end());
    all.insert (all.end(), Kr9Channel::allpassReferenceLengths.begin(), Kr9Channel::allpassReferenceLengths.end());
    return all;
}
} // namespace

// Every whole rate up to 2 MHz, the rates that put a length exactly half way
// (where rounding decides) and near it, and rates no host gives: on every
// system the lengths are the ones glibc's round gave (their digest, pinned),
// and where the C library is glibc, each is that round's.
TEST (RateArithmeticTest, DelayLengthsRoundAsTheCLibraryDoesAtEveryRate)
{
    const bool exactRound = systemMathLibrary().hasExactRound;
    std::vector<double> rates { 0.0, -0.0, -1.0, -44100.0, 1.0e-300, 1.0e12, 1.0e300,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN() };
    for (int rate = 1; rate <= 2000000; ++rate)
        rates.push_back (rate);
    for (const int reference : referenceLengths())
        for (int n = 0; n < 40000; ++n)
        {
            const double halfway = (n + 0.5) * 44100.0 / reference;
            rates.insert (rates.end(), { halfway, std::nextafter (halfway, 0.0), std::nextafter (halfway, 1.0e9) });
        }

    std::uint64_t digest = 14695981039346656037ull; // FNV-1a over the lengths in order
    for (const int reference : referenceLengths())
        for (const double rate : rates)
            for (const int channelIndex : { 0, 1 })
            {
                const int length = Kr9Channel::delayLength (reference, rate, channelIndex);
                digest = (digest ^ (std::uint32_t) length) * 1099511628211ull;
                if (exactRound)
                {
                    ASSERT_EQ (length, lengthByRound (reference, rate, channelIndex))
                        << "reference " << reference << " rate " << rate << " index " << channelIndex;
                }
            }
    EXPECT_EQ (digest, 0xf333371cc7c548dfull) << std::hex << "digest 0x" << digest;
}

// Where the C library is glibc on x86-64, its expf is the one the pedal's
// sound was pinned with: the coefficient equals the C library's at every
// float rate from 1 Hz to 2^20 Hz, and at rates no host gives. Elsewhere
// (Windows, arm64) the pinned values of the common rates stand for it.
TEST (RateArithmeticTest, SmoothingCoefficientIsTheOneThePedalHasAlwaysHad)
{
    struct Pinned
    {
        float rate;
        std::uint32_t bits;
    };
    for (const auto& p : { Pinned { 8000, 0x3c4b8680 }, Pinned { 11025, 0x3c13ef80 }, Pinned { 16000, 0x3bcc2980 },
                           Pinned { 22050, 0x3b944580 }, Pinned { 32000, 0x3b4c7b00 }, Pinned { 44100, 0x3b147000 },
                           Pinned { 48000, 0x3b086400 }, Pinned { 88200, 0x3a948600 }, Pinned { 96000, 0x3a887600 },
                           Pinned { 176400, 0x3a149000 }, Pinned { 192000, 0x3a088000 }, Pinned { 352800, 0x39949800 },
                           Pinned { 384000, 0x39888000 }, Pinned { 705600, 0x3914a000 }, Pinned { 768000, 0x39088000 } })
        EXPECT_EQ (bitsOf (coefficientFor (p.rate)), p.bits) << "rate " << p.rate;

    if (! systemMathLibrary().hasGlibcExp)
        return;

    const auto byCLibrary = [] (float rate) { return 1.0f - std::exp (-1.0f / (rate * 0.01f)); };
    for (std::uint32_t b = bitsOf (1.0f); b <= bitsOf (1048576.0f); ++b)
        ASSERT_EQ (bitsOf (coefficientFor (fromBits (b))), bitsOf (byCLibrary (fromBits (b)))) << std::hexfloat << "rate " << fromBits (b);

    for (const float rate : { 0.0f, -0.0f, 1.0e-30f, 0.5f, -1.0f, -48000.0f, 3.0e38f, std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min() })
        EXPECT_EQ (bitsOf (coefficientFor (rate)), bitsOf (byCLibrary (rate))) << "rate " << rate;
    EXPECT_TRUE (std::isnan (coefficientFor (std::numeric_limits<float>::quiet_NaN())));
}
