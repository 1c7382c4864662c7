#pragma once

#include <cstdint>
#include <cstring>

// A float's bits and back, for the tests that walk every float of a range
// and compare results as bits.
inline std::uint32_t bitsOf (float v)
{
    std::uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

inline float fromBits (std::uint32_t b)
{
    float v;
    std::memcpy (&v, &b, sizeof v);
    return v;
}
