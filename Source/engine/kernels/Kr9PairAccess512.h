#pragma once

// Eight samples of a left line and eight of the matching right line as one
// 16-lane register, read and written. Marked for AVX-512 so that code built
// for the baseline (the benchmarks' floors) can use them from functions of
// that target, as the stereo kernel does.
#include <immintrin.h>

namespace pair512
{
#define KR9_PAIR_ACCESS __attribute__ ((target ("avx512f"), always_inline)) inline

// The right half comes in by a load that broadcasts into the upper lanes
// alone: an insert would take the shuffle port, which the transposes keep
// busy, where the masked broadcast's merge may take either vector port.
KR9_PAIR_ACCESS __m512 loadPair (const float* left, const float* right) noexcept
{
    const __m512d low = _mm512_castps_pd (_mm512_castps256_ps512 (_mm256_loadu_ps (left)));
    return _mm512_castpd_ps (_mm512_mask_broadcast_f64x4 (low, (__mmask8) 0xf0, _mm256_castps_pd (_mm256_loadu_ps (right))));
}

// The upper half goes from the register straight to memory: that store
// needs no shuffle port, where taking the half out first would. GCC 12 makes
// this form only from the plain intrinsics, which trip its uninitialised-value
// warning, so it is written out. The zero-masked extract with every lane kept
// is the plain one, for the same reason.
KR9_PAIR_ACCESS void storePair (float* left, float* right, __m512 v) noexcept
{
    _mm256_storeu_ps (left, _mm256_castpd_ps (_mm512_maskz_extractf64x4_pd ((__mmask8) 0xf, _mm512_castps_pd (v), 0)));
    asm volatile ("vextractf64x4 $1, %1, %0" : "=m"(*reinterpret_cast<__m256_u*> (right)) : "v"(v));
}

#undef KR9_PAIR_ACCESS
} // namespace pair512
