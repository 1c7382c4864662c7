// Built with AVX-512 (F and VL); called only where the CPU has both.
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
