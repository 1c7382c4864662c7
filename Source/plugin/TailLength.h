#pragma once

#include <cmath>

// How long the pedal rings on after its input stops, in seconds, for a raw
// decay value (0..1): what the processor reports to hosts. Free of the
// framework, so a host program can apply the same rule where a plug-in format
// has no way to report a tail (LV2).
inline float kr9TailSeconds (float decay)
{
    return -0.11f / std::log10 (0.27f * decay + 0.7f);
}
