// Built with AVX-512 (F and VL); called only where the CPU has both.
#include "Kr9StretchKernel.h"

// The eight-lane body shared with the AVX kernel, for mono and gliding controls.
void kr9RunStretchAvx512Narrow (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept;

#define KR9_STRETCH_ENTRY kr9RunStretchAvx512Narrow
#include "Kr9StretchKernelAvxBody.h"
#include "Kr9StretchKernelPair512.h"

void kr9RunStretchAvx512 (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept
{
    // The steady stereo case packs both channels into one register; gliding
    // controls and mono use eight lanes per channel.
    if (numChannels == 2 && stretches[0].constantControls && stretches[1].constantControls)
    {
        pair512::runSettledPair (stretches[0], stretches[1], numSamples);
        _mm256_zeroupper();
        return;
    }

    kr9RunStretchAvx512Narrow (stretches, numChannels, numSamples);
}

void kr9SoftClipAvx512 (float* samples, int numSamples) noexcept
{
    for (int n = 0; n < numSamples; n += 16)
        _mm512_storeu_ps (samples + n, kr9clip::softClip<pair512::ClipLanes> (_mm512_loadu_ps (samples + n)));
    _mm256_zeroupper();
}

std::uint32_t kr9OrOfBitsAvx512 (const float* samples, int n) noexcept
{
    __m512i a = _mm512_setzero_si512(), b = a;
    int i = 0;
    for (; i + 32 <= n; i += 32)
    {
        a = _mm512_or_si512 (a, _mm512_loadu_si512 (samples + i));
        b = _mm512_or_si512 (b, _mm512_loadu_si512 (samples + i + 16));
    }
    alignas (64) float lanes[16];
    _mm512_store_si512 (lanes, _mm512_or_si512 (a, b));
    _mm256_zeroupper();
    return kr9OrOfBitsSse2 (lanes, 16) | kr9OrOfBitsSse2 (samples + i, n - i);
}
