// Each kernel's vector clipper against the scalar one, over every float that
// can tell them apart.
#include "ClassicTanh.h"
#include "SystemMathLibrary.h"
#include "Kr9Channel.h"
#include "Kr9ExactlyEqual.h"
#include "kernels/Kr9StretchKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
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

struct VectorClipper
{
    const char* name;
    Kr9Channel::Kernel kernel;
    void (*clip) (float*, int) noexcept;
};

// Each architecture builds its own kernels only.
const VectorClipper clippers[] = {
#if defined(__x86_64__)
    { "sse2", Kr9Channel::Kernel::sse2, kr9SoftClipSse2 },
    { "avx", Kr9Channel::Kernel::avx, kr9SoftClipAvx },
    { "avx512", Kr9Channel::Kernel::avx512, kr9SoftClipAvx512 },
#elif defined(__aarch64__)
    { "neon", Kr9Channel::Kernel::neon, kr9SoftClipNeon },
#endif
};

// Past this magnitude a classic tanhf's argument is at least 22, where it
// returns its constant 1 - 1e-30: the last input that could tell the
// clippers apart, were either to stop clamping at the saturation point.
const float constantFrom = 0.85f + 0.15f * 22.0f;

// Through one vector clipper in calls of one to seven vectors in turn: a
// clipper takes several vectors side by side where it can, and so each of
// its ways meets every kind of input.
void clipInPieces (const VectorClipper& c, std::vector<float>& samples)
{
    const int size = (int) samples.size();
    for (int at = 0, vectors = 1; at < size; vectors = vectors % 7 + 1)
    {
        const int n = std::min (16 * vectors, size - at);
        c.clip (samples.data() + at, n);
        at += n;
    }
}

// The scalar and each available vector clipper on the same inputs; the first
// difference fails the test.
void compare (const std::vector<float>& input, std::vector<float>& expected, std::vector<float>& actual)
{
    for (std::size_t i = 0; i < input.size(); ++i)
        expected[i] = Kr9Channel::softClip (input[i]);

    for (const auto& c : clippers)
    {
        if (! Kr9Channel::kernelAvailable (c.kernel))
            continue;
        actual = input;
        clipInPieces (c, actual);
        for (std::size_t i = 0; i < input.size(); ++i)
            if (bitsOf (actual[i]) != bitsOf (expected[i]))
            {
                ADD_FAILURE() << c.name << ": clip(" << std::hexfloat << input[i] << ") = " << actual[i] << ", scalar " << expected[i];
                return;
            }
    }
}

// Every float whose magnitude's bit pattern lies in [first, last), with the
// given sign, through the scalar and each vector clipper; returns the first
// magnitude whose clipped output is exactly 1 (0 if none).
float compareRange (std::uint32_t first, std::uint32_t last, std::uint32_t sign)
{
    constexpr std::uint32_t chunk = 1u << 16;
    std::vector<float> input (chunk), expected (chunk), actual (chunk);
    float firstAtOne = 0.0f;

    for (std::uint32_t start = first; start < last; start += chunk)
    {
        // The last chunk repeats its final input to stay a whole number of vectors.
        for (std::uint32_t i = 0; i < chunk; ++i)
            input[i] = fromBits (std::min (start + i, last - 1) | sign);
        compare (input, expected, actual);
        if (testing::Test::HasFailure())
            return firstAtOne;

        for (std::uint32_t i = 0; i < chunk; ++i)
        {
            const bool atOne = kr9ExactlyEqual (std::abs (expected[i]), 1.0f);
            if (atOne && kr9ExactlyEqual (firstAtOne, 0.0f))
                firstAtOne = std::abs (input[i]);
            // Once exactly 1, it stays 1.
            if (! atOne && ! kr9ExactlyEqual (firstAtOne, 0.0f))
            {
                ADD_FAILURE() << "clip(" << input[i] << ") = " << expected[i] << " after reaching 1 at " << firstAtOne;
                return firstAtOne;
            }
        }
    }
    return firstAtOne;
}
} // namespace

TEST (SoftClipTest, VectorClipperGivesTheScalarBitsForEveryFloatPastTheKnee)
{
    for (const std::uint32_t sign : { 0u, 0x80000000u })
    {
        SCOPED_TRACE (sign != 0 ? "negative" : "positive");
        // Every float from just past the knee to where the scalar's tanhf turns constant.
        const float firstAtOne = compareRange (bitsOf (0.85f) + 1, bitsOf (constantFrom) + 1, sign);
        EXPECT_GT (firstAtOne, 1.5f);
        EXPECT_LT (firstAtOne, 2.0f) << "the vector clipper takes everything past 2 as 1";

        // Beyond: exactly 1, up to the largest float (a spread of the patterns).
        std::vector<float> beyond;
        for (std::uint64_t b = bitsOf (constantFrom); b < bitsOf (FLT_MAX); b += 4093)
            beyond.push_back (fromBits ((std::uint32_t) b | sign));
        beyond.resize ((beyond.size() + 15) / 16 * 16, fromBits (bitsOf (FLT_MAX) | sign));
        std::vector<float> expected (beyond.size()), actual (beyond.size());
        compare (beyond, expected, actual);
        for (const float v : expected)
            ASSERT_EQ (std::abs (v), 1.0f);
    }
}

TEST (SoftClipTest, VectorClipperPassesSamplesUpToTheKneeUntouched)
{
    // A spread of the floats up to the knee, the knee itself
    // and the subnormals and zeros, of both signs.
    std::vector<float> input;
    for (std::uint32_t b = bitsOf (0.5f); b <= bitsOf (0.85f); b += 7)
        input.push_back (fromBits (b));
    input.push_back (0.85f);
    for (std::uint32_t b = 0; b < bitsOf (0.5f); b += 65537)
        input.push_back (fromBits (b));
    const std::size_t positives = input.size();
    for (std::size_t i = 0; i < positives; ++i)
        input.push_back (-input[i]);
    input.resize ((input.size() + 15) / 16 * 16, 0.0f);

    for (const auto& c : clippers)
    {
        if (! Kr9Channel::kernelAvailable (c.kernel))
            continue;
        auto actual = input;
        c.clip (actual.data(), (int) actual.size());
        for (std::size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (bitsOf (actual[i]), bitsOf (input[i])) << c.name << ": " << input[i];
    }
}

// The curve itself: the engine's scalar clipper against the literal model's
// tanh, written out as the classic C library computes it, over every float
// from the knee to where that tanh turns constant; and, where the system's C library
// is that classic one (glibc before 2.41 on x86-64: Debian 12), that library's tanhf
// too, so the pinned curve is the one the pedal has always had. Debian 13's
// glibc rounds tanhf correctly and differs in the last bit for some inputs,
// as does Debian 12's on arm64 (built with fused multiply-adds), which is why
// the pedal no longer asks the C library.
TEST (SoftClipTest, ScalarClipperFollowsTheClassicTanhForEveryFloatPastTheKnee)
{
    const auto library = systemMathLibrary();
    const bool classicLibrary = library.hasClassicTanh;

    for (std::uint32_t b = bitsOf (0.85f) + 1; b <= bitsOf (constantFrom); ++b)
    {
        const float y = fromBits (b);
        const float t = (y - 0.85f) / 0.15f;
        const float literal = 0.85f + 0.15f * literal::classicTanh (t);
        ASSERT_EQ (bitsOf (Kr9Channel::softClip (y)), bitsOf (literal)) << std::hexfloat << "clip(" << y << ")";
        ASSERT_EQ (bitsOf (Kr9Channel::softClip (-y)), bitsOf (-literal)) << std::hexfloat << "clip(" << -y << ")";
        if (classicLibrary)
        {
            ASSERT_EQ (bitsOf (std::tanh (t)), bitsOf (literal::classicTanh (t))) << std::hexfloat << "tanh(" << t << ")";
        }
    }

    if (! classicLibrary)
        std::cout << library.name << " has its own tanhf; the classic curve was checked against the literal model only\n";
}

// Infinities and NaNs, which the engine clips without the C library: an
// infinity gives the knee plus the whole range (1), and every NaN comes out
// as itself without its sign, made quiet, as the C library's tanhf gave them.
TEST (SoftClipTest, NonFiniteInputsClipAsTheyAlwaysHave)
{
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ (bitsOf (Kr9Channel::softClip (infinity)), bitsOf (1.0f));
    EXPECT_EQ (bitsOf (Kr9Channel::softClip (-infinity)), bitsOf (-1.0f));

    for (std::uint32_t payload = 1; payload < (1u << 23); ++payload)
        for (const std::uint32_t sign : { 0u, 0x80000000u })
        {
            const std::uint32_t nan = sign | 0x7f800000u | payload;
            ASSERT_EQ (bitsOf (Kr9Channel::softClip (fromBits (nan))), (nan & 0x7fffffffu) | 0x00400000u) << std::hex << nan;
        }
}
