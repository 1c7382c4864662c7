// Which vector kernel the block methods run on x86-64: the widest the CPU
// has, unless a test or benchmark picks another.
#include "Kr9Channel.h"
#include "block/Kr9KernelChoice.h"

#include <atomic>

namespace
{
// Tried from the widest down, so the first hit wins; SSE2 needs no test, being part of the x86-64
// baseline.
Kr9Channel::Kernel widestKernel() noexcept
{
    if (Kr9Channel::kernelAvailable (Kr9Channel::Kernel::avx512))
        return Kr9Channel::Kernel::avx512;
    if (Kr9Channel::kernelAvailable (Kr9Channel::Kernel::avx))
        return Kr9Channel::Kernel::avx;
    return Kr9Channel::Kernel::sse2;
}

std::atomic<Kr9Channel::Kernel> selectedKernel { widestKernel() };
} // namespace

bool Kr9Channel::kernelAvailable (Kernel kernel) noexcept
{
    // Needed because selectedKernel's initialiser gets here during static initialisation, perhaps
    // before the CPU data that the checks below read is filled in.
    __builtin_cpu_init();
    switch (kernel)
    {
        case Kernel::sse2: return true;
        case Kernel::avx: return __builtin_cpu_supports ("avx") != 0;
        // Both features must be present: a CPU with avx512f but no avx512vl falls back to AVX.
        case Kernel::avx512: return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0;
        case Kernel::neon: return false;
    }
    return false;
}

// Relaxed order is enough, as no other data is published through this value.
Kr9Channel::Kernel Kr9Channel::activeKernel() noexcept { return selectedKernel.load (std::memory_order_relaxed); }

void Kr9Channel::selectKernel (Kernel kernel) noexcept
{
    // An unavailable choice becomes SSE2, not the widest: asking for neon here selects sse2.
    selectedKernel.store (kernelAvailable (kernel) ? kernel : Kernel::sse2, std::memory_order_relaxed);
}

Kr9KernelEntries kr9ActiveKernel() noexcept
{
    switch (Kr9Channel::activeKernel())
    {
        case Kr9Channel::Kernel::avx512: return { kr9RunStretchAvx512, kr9OrOfBitsAvx512 };
        case Kr9Channel::Kernel::avx: return { kr9RunStretchAvx, kr9OrOfBitsAvx };
        case Kr9Channel::Kernel::sse2:
        case Kr9Channel::Kernel::neon: break;
    }
    return { kr9RunStretchSse2, kr9OrOfBitsSse2 };
}
