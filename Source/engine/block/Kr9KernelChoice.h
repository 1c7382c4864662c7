#pragma once

#include "kernels/Kr9StretchKernel.h"

// The kernel entry point for the vector code chosen with selectKernel.
using Kr9StretchRunner = void (*) (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept;
Kr9StretchRunner kr9ActiveStretchRunner() noexcept;
