#include "ImpulseMeasures.h"

#include <cmath>
#include <complex>
#include <stdexcept>

namespace
{
// Energy left from each sample on (Schroeder's backward integration), in dB
// below the whole reverb's, from sample 1 (the dry impulse is sample 0).
std::vector<double> energyDecayCurve (const std::vector<std::vector<float>>& channels)
{
    const size_t length = channels.front().size();
    std::vector<double> remaining (length > 1 ? length - 1 : 0);
    double sum = 0.0;

    for (size_t n = length; n-- > 1;)
    {
        for (const auto& channel : channels)
            sum += (double) channel[n] * (double) channel[n];
        remaining[n - 1] = sum;
    }

    if (remaining.empty() || ! (sum > 0.0))
        throw std::runtime_error ("the response holds no reverb to measure");

    for (auto& value : remaining)
        value = 10.0 * std::log10 (value / sum);
    return remaining;
}

// The T30 rule: a straight line fitted to the curve from -5 to -35 dB,
// extended to -60 dB (-5 to -25 dB when the curve does not reach -35).
double decayTime (const std::vector<double>& curve, double sampleRate)
{
    const auto firstBelow = [&] (double level)
    {
        for (size_t n = 0; n < curve.size(); ++n)
            if (curve[n] <= level)
                return n;
        return curve.size();
    };

    const size_t start = firstBelow (-5.0);
    size_t end = firstBelow (-35.0);
    if (end == curve.size())
        end = firstBelow (-25.0);
    if (end >= curve.size() || end <= start + 1)
        throw std::runtime_error ("the response is too short to measure its decay; give a longer --tail");

    double meanX = 0.0, meanY = 0.0;
    const double count = (double) (end - start + 1);
    for (size_t n = start; n <= end; ++n)
    {
        meanX += (double) n / count;
        meanY += curve[n] / count;
    }

    double covariance = 0.0, variance = 0.0;
    for (size_t n = start; n <= end; ++n)
    {
        covariance += ((double) n - meanX) * (curve[n] - meanY);
        variance += ((double) n - meanX) * ((double) n - meanX);
    }

    const double decibelsPerSample = covariance / variance;
    return -60.0 / (decibelsPerSample * sampleRate);
}

void fourierTransform (std::vector<std::complex<double>>& data)
{
    const size_t size = data.size();

    for (size_t i = 1, j = 0; i < size; ++i)
    {
        size_t bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }

    const double pi = std::acos (-1.0);
    for (size_t span = 2; span <= size; span <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * pi / (double) span);
        for (size_t first = 0; first < size; first += span)
        {
            std::complex<double> twiddle (1.0, 0.0);
            for (size_t k = 0; k < span / 2; ++k, twiddle *= step)
            {
                const auto odd = data[first + k + span / 2] * twiddle;
                data[first + k + span / 2] = data[first + k] - odd;
                data[first + k] += odd;
            }
        }
    }
}

// The power-weighted mean frequency of the reverb once its first echoes have
// passed: they leave the combs undamped, as bright as the dry impulse, and
// would outweigh the tail whose colour the tone sets. (From 100 ms on they
// still do at the darkest tones; from 200 ms on the figure follows the tone.)
constexpr double tailStartSeconds = 0.2;

double spectralCentroid (const std::vector<std::vector<float>>& channels, double sampleRate)
{
    const auto start = (size_t) std::lround (tailStartSeconds * sampleRate);
    size_t size = 1;
    while (size < channels.front().size())
        size <<= 1;

    std::vector<double> power (size / 2 + 1, 0.0);
    for (const auto& channel : channels)
    {
        std::vector<std::complex<double>> spectrum (size);
        for (size_t n = start; n < channel.size(); ++n)
            spectrum[n] = channel[n];
        fourierTransform (spectrum);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm (spectrum[k]);
    }

    double weighted = 0.0, total = 0.0;
    for (size_t k = 0; k < power.size(); ++k)
    {
        weighted += power[k] * (double) k * sampleRate / (double) size;
        total += power[k];
    }
    return weighted / total;
}
} // namespace

ImpulseMeasures measureImpulse (const std::vector<std::vector<float>>& channels, double sampleRate)
{
    if (channels.empty() || (double) channels.front().size() < 2.0 * tailStartSeconds * sampleRate)
        throw std::runtime_error ("the response is too short to measure");

    return { decayTime (energyDecayCurve (channels), sampleRate), spectralCentroid (channels, sampleRate) };
}
