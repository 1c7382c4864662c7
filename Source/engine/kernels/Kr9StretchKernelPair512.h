#pragma once

// Both channels of a stereo pair in one 16-lane register, for stretches with
// settled controls (the steady state). Lanes hold, in this order, the left
// channel's combs 1-4, the right's 1-4, the left's 5-8 and the right's 5-8:
// the order the transposes below produce. Each comb still runs its own
// recurrence in its own lane, and the sums and all-passes run along time,
// the left channel's samples in the low half and the right's in the high.
#include "Kr9SoftClipLanes.h"
#include "Kr9StretchKernel.h"

#include <immintrin.h>

#include <cmath>
#include <initializer_list>

namespace pair512
{
// Lane operations for the vector clipper, sixteen lanes at a time.
struct ClipLanes
{
    using V = __m512;
    using M = __mmask16;
    static __m512i bits (V a) noexcept { return _mm512_castps_si512 (a); }
    static V set (float v) noexcept { return _mm512_set1_ps (v); }
    static V fromBits (std::uint32_t b) noexcept { return _mm512_castsi512_ps (_mm512_set1_epi32 ((int) b)); }
    static V add (V a, V b) noexcept { return _mm512_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm512_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm512_mul_ps (a, b); }
    static V div (V a, V b) noexcept { return _mm512_div_ps (a, b); }
    static V min (V a, V b) noexcept { return _mm512_min_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm512_max_ps (a, b); }
    static V abs (V a) noexcept { return _mm512_castsi512_ps (_mm512_and_si512 (bits (a), _mm512_set1_epi32 (0x7fffffff))); }
    static V negate (V a) noexcept { return _mm512_castsi512_ps (_mm512_xor_si512 (bits (a), _mm512_set1_epi32 ((int) 0x80000000u))); }
    static V withSignOf (V a, V sign) noexcept
    {
        return _mm512_castsi512_ps (_mm512_or_si512 (bits (a), _mm512_and_si512 (bits (sign), _mm512_set1_epi32 ((int) 0x80000000u))));
    }
    static V truncate (V a) noexcept { return _mm512_cvtepi32_ps (_mm512_cvttps_epi32 (a)); }
    static V powerOfTwo (V k) noexcept { return _mm512_castsi512_ps (_mm512_cvttps_epi32 (add (mul (k, set (8388608.0f)), set (1065353216.0f)))); }
    static M less (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_LT_OQ); }
    static M lessEqual (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_LE_OQ); }
    static M greater (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_GT_OQ); }
    static M greaterEqual (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_GE_OQ); }
    static V select (M m, V a, V b) noexcept { return _mm512_mask_blend_ps (m, b, a); }
};

inline bool allFiniteRun (const float* samples, int numSamples) noexcept
{
    const __m512 infinity = _mm512_set1_ps (__builtin_inff());
    __mmask16 finite = 0xffff;
    for (int n = 0; n < numSamples; n += 16)
    {
        const __mmask16 inRun = (__mmask16) (numSamples - n >= 16 ? 0xffff : 0x00ff);
        const __m512 y = _mm512_maskz_loadu_ps (inRun, samples + n);
        finite = (__mmask16) (finite & _mm512_cmp_ps_mask (ClipLanes::abs (y), infinity, _CMP_LT_OQ));
    }
    return finite == 0xffff;
}

inline __m512 loadPair (const float* left, const float* right) noexcept
{
    return _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castps_pd (_mm512_castps256_ps512 (_mm256_loadu_ps (left))),
                                                 _mm256_castps_pd (_mm256_loadu_ps (right)), 1));
}

inline void storePair (float* left, float* right, __m512 v) noexcept
{
    _mm256_storeu_ps (left, _mm512_castps512_ps256 (v));
    _mm256_storeu_ps (right, _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (v), 1)));
}

// The set-up below uses blends, masked loads and two-source permutes: the
// plainer inserts and broadcasts trip GCC 12's uninitialised-value warnings
// inside its own intrinsics.

// One value per channel, spread over that channel's lanes in comb order.
inline __m512 perChannel (float left, float right) noexcept
{
    return _mm512_mask_blend_ps (0xf0f0, _mm512_set1_ps (left), _mm512_set1_ps (right));
}

// One value per channel: the left's in the low eight lanes, the right's in the high.
inline __m512 perHalf (float left, float right) noexcept
{
    return _mm512_mask_blend_ps (0xff00, _mm512_set1_ps (left), _mm512_set1_ps (right));
}

// Eight filter states per channel into comb-lane order, and back.
inline __m512 combLanes (const float* left, const float* right) noexcept
{
    const __m512i order = _mm512_setr_epi32 (0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
    return _mm512_permutex2var_ps (_mm512_maskz_loadu_ps (0x00ff, left), order, _mm512_maskz_loadu_ps (0x00ff, right));
}

inline void storeCombLanes (float* left, float* right, __m512 v) noexcept
{
    const __m512i leftOrder = _mm512_setr_epi32 (0, 1, 2, 3, 8, 9, 10, 11, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i rightOrder = _mm512_setr_epi32 (4, 5, 6, 7, 12, 13, 14, 15, 0, 0, 0, 0, 0, 0, 0, 0);
    _mm512_mask_storeu_ps (left, 0x00ff, _mm512_permutex2var_ps (v, leftOrder, v));
    _mm512_mask_storeu_ps (right, 0x00ff, _mm512_permutex2var_ps (v, rightOrder, v));
}

// Within each 128-bit lane, a 4x4 transpose across four registers; it is its
// own inverse.
inline void transposeLanes (__m512& a, __m512& b, __m512& c, __m512& d) noexcept
{
    const __m512 t0 = _mm512_unpacklo_ps (a, b), t1 = _mm512_unpackhi_ps (a, b);
    const __m512 t2 = _mm512_unpacklo_ps (c, d), t3 = _mm512_unpackhi_ps (c, d);
    a = _mm512_shuffle_ps (t0, t2, 0x44);
    b = _mm512_shuffle_ps (t0, t2, 0xEE);
    c = _mm512_shuffle_ps (t1, t3, 0x44);
    d = _mm512_shuffle_ps (t1, t3, 0xEE);
}

// rows[c]: comb c, the left channel's eight samples then the right's.
// Afterwards rows[k]: sample k, all sixteen combs in lane order.
inline void rowsToSamples (__m512* r) noexcept
{
    transposeLanes (r[0], r[1], r[2], r[3]);
    transposeLanes (r[4], r[5], r[6], r[7]);
    __m512 s[8];
    for (int k = 0; k < 4; ++k)
    {
        s[k] = _mm512_shuffle_f32x4 (r[k], r[k + 4], 0x88);
        s[k + 4] = _mm512_shuffle_f32x4 (r[k], r[k + 4], 0xDD);
    }
    for (int k = 0; k < 8; ++k)
        r[k] = s[k];
}

inline void samplesToRows (__m512* r) noexcept
{
    const __m512i lowQuarters = _mm512_setr_epi32 (0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
    const __m512i highQuarters = _mm512_setr_epi32 (8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31);
    __m512 s[8];
    for (int k = 0; k < 4; ++k)
    {
        s[k] = _mm512_permutex2var_ps (r[k], lowQuarters, r[k + 4]);
        s[k + 4] = _mm512_permutex2var_ps (r[k], highQuarters, r[k + 4]);
    }
    transposeLanes (s[0], s[1], s[2], s[3]);
    transposeLanes (s[4], s[5], s[6], s[7]);
    for (int k = 0; k < 8; ++k)
        r[k] = s[k];
}

// One channel's run, where every sample is finite: the samples past the knee
// packed together, clipped sixteen at a time, and put back in their places,
// so that the clipper's work follows the samples that need it.
inline void clipChannelRun (float* samples, int numSamples, float* packed) noexcept
{
    const __m512 knee = _mm512_set1_ps (0.85f);
    int count = 0;
    for (int n = 0; n < numSamples; n += 16)
    {
        const __mmask16 inRun = (__mmask16) (numSamples - n >= 16 ? 0xffff : 0x00ff);
        const __m512 y = _mm512_maskz_loadu_ps (inRun, samples + n);
        const __mmask16 past = _mm512_cmp_ps_mask (ClipLanes::abs (y), knee, _CMP_GT_OQ);
        _mm512_storeu_ps (packed + count, _mm512_maskz_compress_ps (past, y));
        count += __builtin_popcount (past);
    }

    for (int i = 0; i < count; i += 16)
        _mm512_storeu_ps (packed + i, kr9clip::softClip<ClipLanes> (_mm512_loadu_ps (packed + i)));

    count = 0;
    for (int n = 0; n < numSamples; n += 16)
    {
        const __mmask16 inRun = (__mmask16) (numSamples - n >= 16 ? 0xffff : 0x00ff);
        const __m512 y = _mm512_maskz_loadu_ps (inRun, samples + n);
        const __mmask16 past = _mm512_cmp_ps_mask (ClipLanes::abs (y), knee, _CMP_GT_OQ);
        _mm512_mask_storeu_ps (samples + n, inRun, _mm512_mask_expand_ps (y, past, _mm512_loadu_ps (packed + count)));
        count += __builtin_popcount (past);
    }
}

// After a run with samples past the knee (or not a number): each channel's
// clipped in vector; a channel with an infinity or a NaN goes through the
// scalar clipper one sample at a time, which also notes it. Clipping after
// the run keeps the clipper's long chain of operations out of the
// recurrence's way.
inline void clipPairRun (Kr9Stretch& left, Kr9Stretch& right, int numSamples) noexcept
{
    // Room for a whole run and one vector's spill.
    alignas (64) float packed[4096 + 16];
    for (auto* s : { &left, &right })
    {
        if (allFiniteRun (s->samples, numSamples))
        {
            clipChannelRun (s->samples, numSamples, packed);
            continue;
        }
        for (int k = 0; k < numSamples; ++k)
        {
            s->sawNonFinite = s->sawNonFinite || ! std::isfinite (s->samples[k]);
            s->samples[k] = kr9SoftClip (s->samples[k]);
        }
    }
}

inline void runSettledPair (Kr9Stretch& left, Kr9Stretch& right, int numSamples) noexcept
{
    const __m512 oneMinusDamping = perChannel (left.oneMinusDamping[0], right.oneMinusDamping[0]);
    const __m512 damping = perChannel (left.damping[0], right.damping[0]);
    const __m512 feedback = perChannel (left.feedback[0], right.feedback[0]);
    const __m512 level = perHalf (left.level[0], right.level[0]);
    const __m512 half = _mm512_set1_ps (0.5f);
    const __m512 fifth = _mm512_set1_ps (0.2f);
    const __m512 knee = _mm512_set1_ps (0.85f);
    __m512 state = combLanes (left.filterStates, right.filterStates);
    __mmask16 pastKnee = 0; // lanes past the knee or not a number

    for (int n = 0; n < numSamples; n += 8)
    {
        const std::uint32_t leftWord = left.wraps[n / 8];
        const std::uint32_t rightWord = right.wraps[n / 8];
        if ((leftWord | rightWord) != 0)
        {
            kr9MirrorLines (left, leftWord);
            kr9MirrorLines (right, rightWord);
        }

        __m512 rows[8];
        for (int c = 0; c < 8; ++c)
            rows[c] = loadPair (left.lines[c] + n, right.lines[c] + n);

        __m512 sum = _mm512_add_ps (_mm512_setzero_ps(), rows[0]);
        for (int c = 1; c < 8; ++c)
            sum = _mm512_add_ps (sum, rows[c]);

        const __m512 input = loadPair (left.samples + n, right.samples + n);
        const __m512 combInput = _mm512_mul_ps (input, half);

        rowsToSamples (rows);
        for (int k = 0; k < 8; ++k)
        {
            state = _mm512_add_ps (_mm512_mul_ps (rows[k], oneMinusDamping), _mm512_mul_ps (state, damping));
            rows[k] = _mm512_mul_ps (state, feedback);
        }
        samplesToRows (rows);

        // Back in comb rows every comb takes the same input samples.
        for (int c = 0; c < 8; ++c)
            storePair (left.lines[c] + n, right.lines[c] + n, _mm512_add_ps (rows[c], combInput));

        __m512 w = _mm512_mul_ps (sum, fifth);
        for (int p = 0; p < 4; ++p)
        {
            const __m512 b = loadPair (left.lines[8 + p] + n, right.lines[8 + p] + n);
            storePair (left.lines[8 + p] + n, right.lines[8 + p] + n, _mm512_add_ps (_mm512_mul_ps (b, half), w));
            w = _mm512_sub_ps (b, w);
        }

        // Stored unclipped, and clipped after the run (see clipPairRun).
        const __m512 y = _mm512_add_ps (_mm512_mul_ps (w, level), input);
        storePair (left.samples + n, right.samples + n, y);
        pastKnee = (__mmask16) (pastKnee | _mm512_cmp_ps_mask (ClipLanes::abs (y), knee, _CMP_NLE_UQ));

        if ((leftWord | rightWord) != 0)
        {
            kr9WrapLines (left, leftWord);
            kr9WrapLines (right, rightWord);
        }
    }

    storeCombLanes (left.filterStates, right.filterStates, state);
    if (pastKnee != 0)
        clipPairRun (left, right, numSamples);
}
} // namespace pair512
