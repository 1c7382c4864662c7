#pragma once

// Comb kernel with one 8-lane AVX register for the eight combs. Included by
// the files compiled for AVX and for AVX-512 (whose extra registers spare
// the transposes from spilling), each defining its own entry point names.
#include "Kr9SoftClipLanes.h"
#include "Kr9StretchKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <immintrin.h>

namespace
{
using Lanes = __m256;

constexpr int step = 8;

inline Lanes add (Lanes a, Lanes b) noexcept { return _mm256_add_ps (a, b); }
inline Lanes mul (Lanes a, Lanes b) noexcept { return _mm256_mul_ps (a, b); }
inline Lanes sub (Lanes a, Lanes b) noexcept { return _mm256_sub_ps (a, b); }

inline Lanes beyondKnee (Lanes y) noexcept
{
    const Lanes magnitude = _mm256_and_ps (y, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    return _mm256_cmp_ps (magnitude, _mm256_set1_ps (0.85f), _CMP_NLE_UQ);
}
// Lane operations for the vector clipper, eight lanes at a time (AVX has
// no 256-bit integer arithmetic, and the clipper needs none).
struct ClipLanes
{
    using V = __m256;
    using M = __m256;
    static V set (float v) noexcept { return _mm256_set1_ps (v); }
    static V fromBits (std::uint32_t bits) noexcept { return _mm256_castsi256_ps (_mm256_set1_epi32 ((int) bits)); }
    static V add (V a, V b) noexcept { return _mm256_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm256_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm256_mul_ps (a, b); }
    static V div (V a, V b) noexcept { return _mm256_div_ps (a, b); }
    static V min (V a, V b) noexcept { return _mm256_min_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm256_max_ps (a, b); }
    static V abs (V a) noexcept { return _mm256_and_ps (a, fromBits (0x7fffffffu)); }
    static V negate (V a) noexcept { return _mm256_xor_ps (a, fromBits (0x80000000u)); }
    static V withSignOf (V a, V sign) noexcept { return _mm256_or_ps (a, _mm256_and_ps (sign, fromBits (0x80000000u))); }
    static V truncate (V a) noexcept { return _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (a)); }
    // 2^k for a whole k: the biased exponent k + 127 is built in the float
    // domain, where it is exact, and moved into place by the conversion.
    static V powerOfTwo (V k) noexcept { return _mm256_castsi256_ps (_mm256_cvttps_epi32 (add (mul (k, set (8388608.0f)), set (1065353216.0f)))); }
    static M less (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    static M lessEqual (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LE_OQ); }
    static M greater (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    static M greaterEqual (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GE_OQ); }
    // Bitwise rather than a blend, which GCC turns back into per-lane branches here.
    static V select (M m, V a, V b) noexcept { return _mm256_or_ps (_mm256_and_ps (m, a), _mm256_andnot_ps (m, b)); }
};


inline Lanes broadcast (float v) noexcept { return _mm256_set1_ps (v); }
inline Lanes orBits (Lanes a, Lanes b) noexcept { return _mm256_or_ps (a, b); }
inline bool anyBits (Lanes a) noexcept { const __m256i bits = _mm256_castps_si256 (a); return _mm256_testz_si256 (bits, bits) == 0; }
inline Lanes loadLanes (const float* p) noexcept { return _mm256_loadu_ps (p); }
inline void storeLanes (float* p, Lanes v) noexcept { _mm256_storeu_ps (p, v); }
inline void softClipTwoGroups (Lanes first, Lanes second, float* x) noexcept
{
    const auto y = kr9clip::softClip<kr9clip::TwoAtOnce<ClipLanes>> ({ first, second });
    storeLanes (x, y.first);
    storeLanes (x + 8, y.second);
}

// 8x8 transpose: row c (eight samples of comb c) becomes row k (eight combs of sample k).
inline void transpose (Lanes* r) noexcept
{
    const auto t0 = _mm256_unpacklo_ps (r[0], r[1]), t1 = _mm256_unpackhi_ps (r[0], r[1]);
    const auto t2 = _mm256_unpacklo_ps (r[2], r[3]), t3 = _mm256_unpackhi_ps (r[2], r[3]);
    const auto t4 = _mm256_unpacklo_ps (r[4], r[5]), t5 = _mm256_unpackhi_ps (r[4], r[5]);
    const auto t6 = _mm256_unpacklo_ps (r[6], r[7]), t7 = _mm256_unpackhi_ps (r[6], r[7]);
    const auto s0 = _mm256_shuffle_ps (t0, t2, 0x44), s1 = _mm256_shuffle_ps (t0, t2, 0xEE);
    const auto s2 = _mm256_shuffle_ps (t1, t3, 0x44), s3 = _mm256_shuffle_ps (t1, t3, 0xEE);
    const auto s4 = _mm256_shuffle_ps (t4, t6, 0x44), s5 = _mm256_shuffle_ps (t4, t6, 0xEE);
    const auto s6 = _mm256_shuffle_ps (t5, t7, 0x44), s7 = _mm256_shuffle_ps (t5, t7, 0xEE);
    r[0] = _mm256_permute2f128_ps (s0, s4, 0x20);
    r[1] = _mm256_permute2f128_ps (s1, s5, 0x20);
    r[2] = _mm256_permute2f128_ps (s2, s6, 0x20);
    r[3] = _mm256_permute2f128_ps (s3, s7, 0x20);
    r[4] = _mm256_permute2f128_ps (s0, s4, 0x31);
    r[5] = _mm256_permute2f128_ps (s1, s5, 0x31);
    r[6] = _mm256_permute2f128_ps (s2, s6, 0x31);
    r[7] = _mm256_permute2f128_ps (s3, s7, 0x31);
}

inline void loadCombs (const float* const* reads, Lanes* perSample, float* sum) noexcept
{
    for (int c = 0; c < 8; ++c)
        perSample[c] = _mm256_loadu_ps (reads[c]);

    auto total = _mm256_add_ps (_mm256_setzero_ps(), perSample[0]);
    for (int c = 1; c < 8; ++c)
        total = _mm256_add_ps (total, perSample[c]);
    _mm256_storeu_ps (sum, total);

    transpose (perSample);
}

inline void storeCombs (const Lanes* perSample, const float* combInput, float* const* writes) noexcept
{
    Lanes rows[8];
    for (int k = 0; k < 8; ++k)
        rows[k] = perSample[k];
    transpose (rows);
    const Lanes input = _mm256_loadu_ps (combInput);
    for (int c = 0; c < 8; ++c)
        _mm256_storeu_ps (writes[c], _mm256_add_ps (rows[c], input));
}

#include "Kr9StretchKernelBody.h"
#include "Kr9PackedClipAvx.h"
} // namespace

void KR9_STRETCH_ENTRY (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept
{
    dispatch (stretches, numChannels, numSamples);
    _mm256_zeroupper();
}
