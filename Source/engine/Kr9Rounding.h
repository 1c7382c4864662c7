#pragma once

// Rounds half away from zero, as glibc's round does, in the engine's own
// arithmetic: MinGW's round takes 0.49999999999999994 to 1, and what is
// rounded here (delay lengths, tails in samples) must not depend on the C
// library. For 0 <= x < 2^62, where the whole part and the fraction are exact.
inline double kr9RoundedHalfAway (double x) noexcept
{
    const double whole = (double) (long long) x;
    return x - whole >= 0.5 ? whole + 1.0 : whole;
}
