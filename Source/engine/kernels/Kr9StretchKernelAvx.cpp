// Built with AVX; called only where the CPU has it.
#define KR9_STRETCH_ENTRY kr9RunStretchAvx
#include "Kr9StretchKernelAvxBody.h"

void kr9SoftClipAvx (float* samples, int numSamples) noexcept
{
    for (int n = 0; n < numSamples; n += 8)
        _mm256_storeu_ps (samples + n, kr9clip::softClip<ClipLanes> (_mm256_loadu_ps (samples + n)));
    _mm256_zeroupper();
}
