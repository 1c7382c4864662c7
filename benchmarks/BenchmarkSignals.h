#pragma once

#include <vector>

// What the benchmarks feed the pedal: what users play into it, 48 kHz stereo.
namespace kr9bench
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

struct Signal
{
    const char* name;
    std::vector<float> left, right; // looped block by block
};

// White noise peaking at ±0.2 (a playing level below the clipper's knee) and
// at ±0.9 (hot, much of the mix past the knee), the demo phrase normalised to
// 0 dBFS peak, and silence (timed once the tail has died away).
std::vector<Signal> makeSignals();

bool isSilence (const Signal& signal);
} // namespace kr9bench
