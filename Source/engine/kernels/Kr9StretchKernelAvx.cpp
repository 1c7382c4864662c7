// Built with AVX; called only where the CPU has it.
#define KR9_STRETCH_ENTRY kr9RunStretchAvx
#include "Kr9StretchKernelAvxBody.h"

void kr9SoftClipAvx (float* samples, int numSamples) noexcept
{
    // A count that isn't a multiple of 16 would make the last pass write past the end.
    for (int n = 0; n < numSamples; n += 16)
        softClipTwoGroups (loadLanes (samples + n), loadLanes (samples + n + 8), samples + n);
    _mm256_zeroupper();
}

std::uint32_t kr9OrOfBitsAvx (const float* samples, int n) noexcept
{
    __m256 a = _mm256_setzero_ps(), b = a;
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        a = _mm256_or_ps (a, _mm256_loadu_ps (samples + i));
        b = _mm256_or_ps (b, _mm256_loadu_ps (samples + i + 8));
    }
    const __m128 folded = _mm_or_ps (_mm256_castps256_ps128 (_mm256_or_ps (a, b)), _mm256_extractf128_ps (_mm256_or_ps (a, b), 1));
    // Clears upper halves only, so the 128-bit fold survives into the SSE2 calls.
    _mm256_zeroupper();
    // For n = 37 the loop stops at 32: the first call reads the last 5, the second folds four
    // lanes into one word.
    return (kr9OrOfBitsSse2 (samples + i, n - i)) | kr9OrOfBitsSse2 (reinterpret_cast<const float*> (&folded), 4);
}
