// Which vector kernel the block methods run on AArch64: NEON, which every
// AArch64 CPU has (Advanced SIMD is part of the base architecture), so there
// is nothing to ask the CPU.
#include "Kr9Channel.h"
#include "block/Kr9KernelChoice.h"

bool Kr9Channel::kernelAvailable (Kernel kernel) noexcept { return kernel == Kernel::neon; }

Kr9Channel::Kernel Kr9Channel::activeKernel() noexcept { return Kernel::neon; }

// The one kernel there is stays chosen, whatever is asked for.
void Kr9Channel::selectKernel (Kernel) noexcept {}

Kr9KernelEntries kr9ActiveKernel() noexcept { return { kr9RunStretchNeon, kr9OrOfBitsNeon }; }
