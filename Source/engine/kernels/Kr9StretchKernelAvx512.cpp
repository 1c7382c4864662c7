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
    pair512::clipInPlace (samples, numSamples);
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
    // The rest, fewer than 32, through masks that read nothing past the end.
    for (; i < n; i += 16)
    {
        const __mmask16 inside = (__mmask16) (n - i >= 16 ? 0xffff : (1u << (n - i)) - 1u);
        a = _mm512_or_si512 (a, _mm512_maskz_loadu_epi32 (inside, samples + i));
    }
    // Folded in halves; the zero-masked extracts keep GCC's own intrinsics
    // from warning about their undefined upper lanes.
    const __m512i v = _mm512_or_si512 (a, b);
    const __m256i h = _mm256_or_si256 (_mm512_maskz_extracti64x4_epi64 (0xf, v, 0), _mm512_maskz_extracti64x4_epi64 (0xf, v, 1));
    __m128i q = _mm_or_si128 (_mm256_castsi256_si128 (h), _mm256_extracti128_si256 (h, 1));
    q = _mm_or_si128 (q, _mm_shuffle_epi32 (q, 0x4e));
    q = _mm_or_si128 (q, _mm_shuffle_epi32 (q, 0xb1));
    const std::uint32_t all = (std::uint32_t) _mm_cvtsi128_si32 (q);
    _mm256_zeroupper();
    return all;
}
