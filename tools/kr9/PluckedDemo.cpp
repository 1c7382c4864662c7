#include "PluckedDemo.h"

#include "Kr9Rounding.h"

#include <vector>

namespace kr9cli
{
namespace
{
struct Note
{
    double start;      // seconds
    double frequency;  // Hz
    double length;     // seconds until the string is damped
    float pan;         // -1 left .. +1 right
    float gain;
};

// Equal-power pan gains from Taylor series summed in double, correctly
// rounded to float for angles in [0, pi/2]: the C libraries' sinf and cosf
// differ, and the demo must be the same file on every system.
double sine (double x)
{
    double term = x, sum = 0.0;
    for (int n = 1; n <= 25; n += 2)
    {
        sum += term;
        term *= -x * x / (double) ((n + 1) * (n + 2));
    }
    return sum;
}

double cosine (double x)
{
    double term = 1.0, sum = 0.0;
    for (int n = 0; n <= 24; n += 2)
    {
        sum += term;
        term *= -x * x / (double) ((n + 1) * (n + 2));
    }
    return sum;
}

// A string: a noise burst circulating in a delay line one period long, each
// pass averaged with its neighbour so the highs die first.
void pluck (juce::AudioBuffer<float>& out, const Note& note, double sampleRate, juce::Random& random)
{
    const int period = juce::jmax (2, (int) kr9RoundedHalfAway (sampleRate / note.frequency));
    std::vector<float> line ((size_t) period);

    // A softened burst sounds like a finger rather than a pick.
    float smoothed = 0.0f;
    for (auto& sample : line)
        sample = smoothed += 0.5f * ((random.nextFloat() * 2.0f - 1.0f) - smoothed);

    const int first = (int) (note.start * sampleRate);
    const int count = juce::jmin (out.getNumSamples() - first, (int) (note.length * sampleRate));
    const int fade = (int) (0.08 * sampleRate);
    const float angle = (note.pan + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
    const float gains[] { note.gain * (float) cosine (angle), note.gain * (float) sine (angle) };
    constexpr float loss = 0.997f;

    for (int i = 0, index = 0; i < count; ++i)
    {
        const int next = index + 1 == period ? 0 : index + 1;
        const float sample = line[(size_t) index];
        line[(size_t) index] = loss * 0.5f * (sample + line[(size_t) next]);
        index = next;

        const float damping = i < count - fade ? 1.0f : (float) (count - i) / (float) fade;

        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            out.addSample (ch, first + i, sample * damping * gains[juce::jmin (ch, 1)]);
    }
}
} // namespace

juce::AudioBuffer<float> makePluckedDemo (double sampleRate)
{
    constexpr double seconds = 5.0;
    juce::AudioBuffer<float> out (2, (int) (seconds * sampleRate));
    out.clear();

    // A minor arpeggio, then a strummed chord left to ring, then silence for the tail.
    const double a2 = 110.0, c3 = 130.81, e3 = 164.81, a3 = 220.0, c4 = 261.63, e4 = 329.63, g4 = 392.0;
    const Note notes[] {
        { 0.00, a2, 1.2, -0.3f, 0.9f }, { 0.30, e3, 1.0, -0.1f, 0.7f }, { 0.60, a3, 1.0, 0.1f, 0.7f },
        { 0.90, c4, 1.0, 0.3f, 0.6f },  { 1.20, e4, 0.9, 0.4f, 0.6f },  { 1.50, g4, 0.6, 0.5f, 0.5f },
        { 2.20, a2, 2.0, -0.2f, 0.8f }, { 2.23, e3, 2.0, -0.1f, 0.6f }, { 2.26, a3, 2.0, 0.0f, 0.6f },
        { 2.29, c4, 2.0, 0.1f, 0.5f },  { 2.32, e4, 2.0, 0.2f, 0.5f },  { 2.35, c3 * 2.0, 1.9, 0.3f, 0.4f },
    };

    juce::Random random (9);

    for (const auto& note : notes)
        pluck (out, note, sampleRate, random);

    // Leave headroom for the reverberation that will be added.
    const float peak = juce::jmax (out.getMagnitude (0, 0, out.getNumSamples()), out.getMagnitude (1, 0, out.getNumSamples()));
    if (peak > 0.0f)
        out.applyGain (0.5f / peak);

    return out;
}
} // namespace kr9cli
