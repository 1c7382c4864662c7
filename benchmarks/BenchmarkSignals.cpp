/*
 * Builds the looping test signals from two sources: seeded noise, and a demo phrase scaled to full
 * level. Callers rely on the order as well as the names, because the benchmark registration takes
 * the first entry as the quiet noise.
 */
#include "BenchmarkSignals.h"

#include "PluckedDemo.h"
#include "TestSignals.h"

#include <algorithm>
#include <cmath>

namespace kr9bench
{
namespace
{
constexpr int noiseLength = 1 << 17; // 2.7 s, so blocks do not repeat within a repetition

std::vector<float> noise (float peak, std::uint32_t seed)
{
    TestRandom random (seed);
    std::vector<float> signal ((std::size_t) noiseLength);
    for (auto& s : signal)
        s = random.bipolar() * peak;
    return signal;
}

// One peak, the larger of the two channels', divides both sides, so the stereo balance of the
// phrase survives the scaling.
Signal demoPhrase()
{
    const auto demo = kr9cli::makePluckedDemo (sampleRate);
    const int n = demo.getNumSamples();
    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        peak = std::max (peak, demo.getMagnitude (ch, 0, n));

    Signal s { "phrase", {}, {} };
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& out = ch == 0 ? s.left : s.right;
        const float* in = demo.getReadPointer (ch);
        out.resize ((std::size_t) n);
        for (int i = 0; i < n; ++i)
            out[(std::size_t) i] = in[i] / peak;
    }
    return s;
}
} // namespace

std::vector<Signal> makeSignals()
{
    std::vector<Signal> signals;
    signals.push_back ({ "quiet", noise (0.2f, 1), noise (0.2f, 2) });
    signals.push_back ({ "loud", noise (0.9f, 3), noise (0.9f, 4) });
    signals.push_back (demoPhrase());
    signals.push_back ({ "idle", std::vector<float> (4096, 0.0f), std::vector<float> (4096, 0.0f) });
    return signals;
}

// Wrapped in std::string to compare characters, where == on two char pointers would compare
// addresses.
bool isSilence (const Signal& signal) { return std::string (signal.name) == "idle"; }
} // namespace kr9bench
