#pragma once

#include <vector>

// What a player hears of an impulse response, as two numbers: how long it
// rings (the time to fall by 60 dB) and how bright it is (the centre of mass
// of its spectrum after the first echoes). The dry impulse at the first sample is left out; the
// channels are taken together.
struct ImpulseMeasures
{
    double t60Seconds = 0.0;
    double brightnessHz = 0.0;
};

// Throws std::runtime_error when the response is too short or too quiet to
// measure.
ImpulseMeasures measureImpulse (const std::vector<std::vector<float>>& channels, double sampleRate);
