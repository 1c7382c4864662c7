#include "ClassicTanh.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Written out branch by branch as the classic single-precision C library
// does it (expm1f with a two-part Cody-Waite reduction by ln 2 and a rational
// fit, then tanhf's two quotients), for the arguments the soft clipper gives
// it: 0 <= x, or a NaN.
namespace literal
{
namespace
{
float fromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

std::uint32_t bitsOf (float f)
{
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof bits);
    return bits;
}

float timesPowerOfTwo (float y, int k) { return y * fromBits ((std::uint32_t) (0x7f + k) << 23); }

float expm1f (float x)
{
    const float ln2Hi = fromBits (0x3f317180), ln2Lo = fromBits (0x3717f7d1), invLn2 = 1.4426950216e+00f;
    const float q1 = fromBits (0xbd088889), q2 = fromBits (0x3ad00d01), q3 = fromBits (0xb8a670cd),
                q4 = fromBits (0x36867e54), q5 = fromBits (0xb457edbb);
    const bool negative = x < 0.0f;
    const std::uint32_t hx = bitsOf (x) & 0x7fffffffu;

    int k = 0;
    float c = 0.0f;
    if (hx > 0x3eb17218) // |x| > ln 2 / 2: reduce
    {
        float hi, lo;
        if (hx < 0x3f851592) // |x| < 3 ln 2 / 2
        {
            k = negative ? -1 : 1;
            hi = negative ? x + ln2Hi : x - ln2Hi;
            lo = negative ? -ln2Lo : ln2Lo;
        }
        else
        {
            k = (int) (invLn2 * x + (negative ? -0.5f : 0.5f));
            const float t = (float) k;
            hi = x - t * ln2Hi;
            lo = t * ln2Lo;
        }
        x = hi - lo;
        c = (hi - x) - lo;
    }

    const float hfx = 0.5f * x;
    const float hxs = x * hfx;
    const float r1 = 1.0f + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
    const float t = 3.0f - r1 * hfx;
    float e = hxs * ((r1 - t) / (6.0f - x * t));

    if (k == 0)
        return x - (x * e - hxs);

    e = x * (e - c) - c;
    e -= hxs;
    if (k == -1)
        return 0.5f * (x - e) - 0.5f;
    if (k == 1)
        return x < -0.25f ? -2.0f * (e - (x + 0.5f)) : 1.0f + 2.0f * (x - e);
    if (k <= -2 || k > 56)
        return timesPowerOfTwo (1.0f - (e - x), k) - 1.0f;
    if (k < 23)
        return timesPowerOfTwo ((1.0f - fromBits ((std::uint32_t) (0x7f - k) << 23)) - (e - x), k);
    return timesPowerOfTwo ((x - (e + fromBits ((std::uint32_t) (0x7f - k) << 23))) + 1.0f, k);
}
} // namespace

float classicTanh (float x)
{
    if (std::isnan (x))
        return 1.0f / x + 1.0f;
    if (x >= 22.0f)
        return 1.0f - 1.0e-30f;
    if (x >= 1.0f)
        return 1.0f - 2.0f / (expm1f (2.0f * x) + 2.0f);
    const float t = expm1f (-2.0f * x);
    return -t / (t + 2.0f);
}
} // namespace literal
