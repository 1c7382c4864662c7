#pragma once

#include "kernels/Kr9StretchKernel.h"

#include <cstdint>

// The entry points of the vector code chosen with selectKernel.
struct Kr9KernelEntries
{
    void (*runStretch) (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept;
    std::uint32_t (*orOfBits) (const float* samples, int n) noexcept;
};

Kr9KernelEntries kr9ActiveKernel() noexcept;
