#pragma once

// e to the power x in single precision, by the engine's own arithmetic: the
// smoothing coefficient comes from it, and a C library's expf is not the
// same everywhere (MinGW's and Microsoft's differ from glibc's, and glibc's
// is not correctly rounded, so no correctly rounded one matches it either).
// This is the arithmetic of the expf that glibc has had since 2.28, the one
// the pedal's sound was pinned with on Debian: x / ln 2 in double, split into
// k / 32 + r / 32 with r within half a step, 2^(k / 32) from a table of
// 2^(i / 32) with the whole part in the exponent, 2^(r / 32) from a cubic,
// then one rounding to float. Every operation is a plain double one in a
// fixed order (no contraction), so the result is the same on every machine.
// Equal to glibc's expf for every float but two (near 2^46 and 2^-92); over
// every float sample rate the coefficient is glibc's but at two rates near
// -3.07 Hz, which no host gives (tests/unit/RateArithmeticTests.cpp holds it
// to the C library's from 1 Hz to 2^20 Hz).

#include <cstdint>
#include <cstring>
#include <limits>

namespace kr9math
{
namespace exponential
{
constexpr int tableBits = 5;
constexpr double steps = 1 << tableBits;

// The bits of 2^(i / 32), each correctly rounded to double, less i / 32
// steps of the exponent field, which the whole part k adds back.
constexpr std::uint64_t powersOfTwo[1 << tableBits] = {
    0x3ff0000000000000ull, 0x3fefd9b0d3158574ull, 0x3fefb5586cf9890full, 0x3fef9301d0125b51ull,
    0x3fef72b83c7d517bull, 0x3fef54873168b9aaull, 0x3fef387a6e756238ull, 0x3fef1e9df51fdee1ull,
    0x3fef06fe0a31b715ull, 0x3feef1a7373aa9cbull, 0x3feedea64c123422ull, 0x3feece086061892dull,
    0x3feebfdad5362a27ull, 0x3feeb42b569d4f82ull, 0x3feeab07dd485429ull, 0x3feea47eb03a5585ull,
    0x3feea09e667f3bcdull, 0x3fee9f75e8ec5f74ull, 0x3feea11473eb0187ull, 0x3feea589994cce13ull,
    0x3feeace5422aa0dbull, 0x3feeb737b0cdc5e5ull, 0x3feec49182a3f090ull, 0x3feed503b23e255dull,
    0x3feee89f995ad3adull, 0x3feeff76f2fb5e47ull, 0x3fef199bdd85529cull, 0x3fef3720dcef9069ull,
    0x3fef5818dcfba487ull, 0x3fef7c97337b9b5full, 0x3fefa4afa2a490daull, 0x3fefd0765b6e4540ull,
};

// 2^(r / 32) - 1 for |r| <= 1/2, a cubic in r.
constexpr double cubic = 0x1.c6af84b912394p-5 / (steps * steps * steps);
constexpr double quadratic = 0x1.ebfce50fac4f3p-3 / (steps * steps);
constexpr double linear = 0x1.62e42ff0c52d6p-1 / steps;

constexpr double stepsPerUnit = 0x1.71547652b82fep0 * steps; // 32 / ln 2
// Added and taken away again, it rounds a double to the nearest integer and
// leaves that integer in the low bits.
constexpr double roundingShift = 0x1.8p52;

constexpr float largestFinite = 0x1.62e42ep6f;  // above: past the largest float
constexpr float smallestNonZero = -0x1.9fe368p6f; // below: under half the smallest subnormal

inline std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}
} // namespace exponential

inline float exp (float x) noexcept
{
    using namespace exponential;
    const std::uint32_t bits = bitsOf (x);

    if (((bits >> 23) & 0xffu) == 0xffu) // infinities and NaNs
        return bits == 0xff800000u ? 0.0f : x + x;

    if (x > largestFinite)
        return std::numeric_limits<float>::infinity();

    if (x < smallestNonZero)
        return 0.0f;

    const double scaled = stepsPerUnit * (double) x;
    double shifted = scaled + roundingShift;
    std::uint64_t k;
    std::memcpy (&k, &shifted, sizeof k);
    shifted -= roundingShift;
    const double r = scaled - shifted;

    // The table's entry with k's whole part added to its exponent field.
    const std::uint64_t powerBits = powersOfTwo[k % (1u << tableBits)] + (k << (52 - tableBits));
    double power;
    std::memcpy (&power, &powerBits, sizeof power);

    const double upper = cubic * r + quadratic;
    const double lower = linear * r + 1.0;
    return (float) ((upper * (r * r) + lower) * power);
}
} // namespace kr9math
