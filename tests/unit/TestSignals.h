#pragma once

#include <cstdint>
#include <vector>

// Deterministic test material, so a failure reproduces exactly.
struct TestRandom
{
    std::uint32_t state;

    explicit TestRandom (std::uint32_t seed) : state (seed * 2654435761u + 1u) {}

    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // Uniform in [0, 1).
    float unit() { return (float) (next() >> 8) * (1.0f / 16777216.0f); }
    float bipolar() { return unit() * 2.0f - 1.0f; }
};

// Noise with bursts loud enough to reach the clipper, and stretches of silence.
inline std::vector<float> testSignal (int length, std::uint32_t seed)
{
    TestRandom random (seed);
    std::vector<float> signal ((std::size_t) length);
    for (int n = 0; n < length; ++n)
    {
        const int phase = (n / 997) % 4;
        const float gain = phase == 0 ? 0.3f : phase == 1 ? 1.6f : phase == 2 ? 0.0f : 0.05f;
        signal[(std::size_t) n] = random.bipolar() * gain;
    }
    return signal;
}
