#pragma once

// How long the pedal rings on after its input stops, in seconds, for a raw
// decay value (0..1): what the processor reports to hosts. Free of the
// framework, so a host program can apply the same rule where a plug-in format
// has no way to report a tail (LV2).
//
// The logarithm is the project's own, so the tail (and with it kr9's render
// length and the CLAP tail in samples) is the same on every system: C
// libraries' log10f differ (Debian 12's glibc is off by an ulp at 314 of the
// 1001 decay steps, Debian 13's is correctly rounded, MinGW hands it to the
// Windows C runtime).

namespace kr9tail
{
// log10 of x, correctly rounded to float for every float in [0.5, 2] (the
// tail's 0.7 to 0.97 among them): log x = 2 atanh s with s = (x - 1) / (x + 1),
// |s| <= 1/3, summed in double far past float precision. Plain double
// operations in a fixed order, so every IEEE machine gives the same bits.
inline float log10NearOne (float x) noexcept
{
    const double d = x;
    const double s = (d - 1.0) / (d + 1.0);
    const double s2 = s * s;
    double power = s, sum = 0.0;
    for (int k = 1; k <= 31; k += 2)
    {
        sum += power / (double) k;
        power *= s2;
    }
    constexpr double log10OfE = 0.43429448190325182765;
    return (float) (2.0 * sum * log10OfE);
}
} // namespace kr9tail

inline float kr9TailSeconds (float decay) noexcept
{
    return -0.11f / kr9tail::log10NearOne (0.27f * decay + 0.7f);
}
