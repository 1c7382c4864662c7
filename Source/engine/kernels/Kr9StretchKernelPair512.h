#pragma once

// Both channels of a stereo pair in one 16-lane register, for stretches with
// settled controls (the steady state). Lanes hold, in this order, the left
// channel's combs 1-4, the right's 1-4, the left's 5-8 and the right's 5-8:
// the order the transposes below produce. Each comb still runs its own
// recurrence in its own lane, and the sums and all-passes run along time,
// the left channel's samples in the low half and the right's in the high.
#include "Kr9PairAccess512.h"
#include "Kr9SoftClipLanes.h"
#include "Kr9StretchKernel.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace pair512
{
// Lane operations for the vector clipper, sixteen lanes at a time.
struct ClipLanes
{
    using V = __m512;
    using M = __mmask16;
    // The zero-masked forms with every lane kept are the plain instructions;
    // the plain intrinsics trip GCC 12's uninitialised-value warning inside
    // its own headers once inlined here.
    static constexpr __mmask16 all = 0xffff;
    static __m512i bits (V a) noexcept { return _mm512_castps_si512 (a); }
    static V set (float v) noexcept { return _mm512_set1_ps (v); }
    static V fromBits (std::uint32_t b) noexcept { return _mm512_castsi512_ps (_mm512_set1_epi32 ((int) b)); }
    static V add (V a, V b) noexcept { return _mm512_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm512_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm512_mul_ps (a, b); }
    static V div (V a, V b) noexcept { return _mm512_div_ps (a, b); }
    static V min (V a, V b) noexcept { return _mm512_maskz_min_ps (all, a, b); }
    static V max (V a, V b) noexcept { return _mm512_maskz_max_ps (all, a, b); }
    static V abs (V a) noexcept { return _mm512_castsi512_ps (_mm512_and_si512 (bits (a), _mm512_set1_epi32 (0x7fffffff))); }
    static V negate (V a) noexcept { return _mm512_castsi512_ps (_mm512_xor_si512 (bits (a), _mm512_set1_epi32 ((int) 0x80000000u))); }
    static V withSignOf (V a, V sign) noexcept
    {
        return _mm512_castsi512_ps (_mm512_or_si512 (bits (a), _mm512_and_si512 (bits (sign), _mm512_set1_epi32 ((int) 0x80000000u))));
    }
    static V truncate (V a) noexcept { return _mm512_maskz_cvtepi32_ps (all, _mm512_maskz_cvttps_epi32 (all, a)); }
    static V powerOfTwo (V k) noexcept { return _mm512_castsi512_ps (_mm512_maskz_cvttps_epi32 (all, add (mul (k, set (8388608.0f)), set (1065353216.0f)))); }
    static M less (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_LT_OQ); }
    static M lessEqual (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_LE_OQ); }
    static M greater (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_GT_OQ); }
    static M greaterEqual (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_GE_OQ); }
    static V select (M m, V a, V b) noexcept { return _mm512_mask_blend_ps (m, b, a); }
};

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
    // The zero-masked forms with every lane kept are the plain instructions.
    constexpr __mmask16 all = 0xffff;
    const __m512 t0 = _mm512_maskz_unpacklo_ps (all, a, b), t1 = _mm512_maskz_unpackhi_ps (all, a, b);
    const __m512 t2 = _mm512_maskz_unpacklo_ps (all, c, d), t3 = _mm512_maskz_unpackhi_ps (all, c, d);
    a = _mm512_maskz_shuffle_ps (all, t0, t2, 0x44);
    b = _mm512_maskz_shuffle_ps (all, t0, t2, 0xEE);
    c = _mm512_maskz_shuffle_ps (all, t1, t3, 0x44);
    d = _mm512_maskz_shuffle_ps (all, t1, t3, 0xEE);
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
        s[k] = _mm512_maskz_shuffle_f32x4 (0xffff, r[k], r[k + 4], 0x88);
        s[k + 4] = _mm512_maskz_shuffle_f32x4 (0xffff, r[k], r[k + 4], 0xDD);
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

// The vector clipper over n finite samples, in place: four vectors side by
// side while there are more than three left, then two, then one. The last
// vector may run up to 15 samples past n, whose results nobody reads.
inline void clipInPlace (float* samples, int n) noexcept
{
    using Two = kr9clip::TwoAtOnce<ClipLanes>;
    using Four = kr9clip::TwoAtOnce<Two>;
    const auto load = [samples] (int i) { return _mm512_loadu_ps (samples + i); };
    const auto store = [samples] (int i, __m512 y) { _mm512_storeu_ps (samples + i, y); };
    int i = 0;
    for (; n - i > 48; i += 64)
    {
        const Four::V y = kr9clip::softClip<Four> ({ { load (i), load (i + 16) }, { load (i + 32), load (i + 48) } });
        store (i, y.first.first);
        store (i + 16, y.first.second);
        store (i + 32, y.second.first);
        store (i + 48, y.second.second);
    }
    if (n - i > 16)
    {
        const Two::V y = kr9clip::softClip<Two> ({ load (i), load (i + 16) });
        store (i, y.first);
        store (i + 16, y.second);
        i += 32;
    }
    if (n - i > 0)
        store (i, kr9clip::softClip<ClipLanes> (load (i)));
}

// Runs are taken this many samples at a time, which bounds the clipper's store.
constexpr int chunkLength = 512;

// Mixed samples past the knee: each group notes its lanes past it as it
// goes; after every chunk of the run those samples are packed together,
// clipped sixteen at a time and put back in their places by the same masks,
// so that the clipper's work follows the samples that need it and its long
// chain of operations stays out of the recurrence's way. Infinities and
// NaNs are left for the scalar clipper, which also notes them.
struct KneeSamples
{
    static constexpr int capacity = 2 * chunkLength;
    alignas (64) float values[capacity + 16];
    __mmask16 pastKnee[Kr9Stretch::maxSamples / Kr9Stretch::groupSize]; // per group of the run
    __mmask16 anyPastKnee = 0; // in the chunk
    __mmask16 nonFinite = 0;
};

// Notes the lanes of the group at sample n whose mixed sample y is past the knee.
inline void notePastKnee (KneeSamples& k, __m512 y, int n) noexcept
{
    const __m512 magnitude = ClipLanes::abs (y);
    const __mmask16 finite = _mm512_cmp_ps_mask (magnitude, _mm512_set1_ps (__builtin_inff()), _CMP_LT_OQ);
    const __mmask16 past = _mm512_mask_cmp_ps_mask (finite, magnitude, _mm512_set1_ps (kr9clip::knee), _CMP_GT_OQ);
    k.nonFinite = (__mmask16) (k.nonFinite | (__mmask16) ~finite);
    k.anyPastKnee = (__mmask16) (k.anyPastKnee | past);
    k.pastKnee[n / 8] = past;
}

// Clips the samples noted past the knee in [from, to).
inline void clipPastKnee (KneeSamples& k, float* left, float* right, int from, int to) noexcept
{
    if (k.anyPastKnee == 0)
        return;
    k.anyPastKnee = 0;

    int count = 0;
    for (int n = from; n < to; n += 8)
    {
        const __mmask16 past = k.pastKnee[n / 8];
        _mm512_storeu_ps (k.values + count, _mm512_maskz_compress_ps (past, loadPair (left + n, right + n)));
        count += __builtin_popcount (past);
    }

    clipInPlace (k.values, count);

    count = 0;
    for (int n = from; n < to; n += 8)
    {
        const __mmask16 past = k.pastKnee[n / 8];
        storePair (left + n, right + n, _mm512_mask_expand_ps (loadPair (left + n, right + n), past, _mm512_loadu_ps (k.values + count)));
        count += __builtin_popcount (past);
    }
}

// After the run, where a channel mixed an infinity or a NaN: those samples,
// one at a time.
inline void clipNonFinite (const KneeSamples& k, Kr9Stretch& left, Kr9Stretch& right, int numSamples) noexcept
{
    if (k.nonFinite == 0)
        return;
    for (auto* s : { &left, &right })
        kr9ClipNonFinite (s->samples, numSamples, s->sawNonFinite);
}

// The groups' first half: every comb line's eight samples, their sum, and
// the recurrence, which leaves each comb's output in `rows` in sample order.
struct CombGroup
{
    __m512 rows[8];
    __m512 sum;
    __m512 input;
    std::uint32_t leftWord, rightWord;
};

struct PairControls
{
    __m512 oneMinusDamping, damping, feedback, level;
};

inline PairControls pairControls (const Kr9Stretch& left, const Kr9Stretch& right) noexcept
{
    return { perChannel (left.oneMinusDamping[0], right.oneMinusDamping[0]),
             perChannel (left.damping[0], right.damping[0]),
             perChannel (left.feedback[0], right.feedback[0]),
             perHalf (left.level[0], right.level[0]) };
}

inline void readCombs (float* const* leftReads, float* const* rightReads, int n, CombGroup& g) noexcept
{
    for (int c = 0; c < 8; ++c)
        g.rows[c] = loadPair (leftReads[c] + n, rightReads[c] + n);

    g.sum = _mm512_add_ps (_mm512_setzero_ps(), g.rows[0]);
    for (int c = 1; c < 8; ++c)
        g.sum = _mm512_add_ps (g.sum, g.rows[c]);
}

inline void runCombs (const PairControls& k, __m512& state, CombGroup& g) noexcept
{
    rowsToSamples (g.rows);
    for (int i = 0; i < 8; ++i)
    {
        state = _mm512_add_ps (_mm512_mul_ps (g.rows[i], k.oneMinusDamping), _mm512_mul_ps (state, k.damping));
        g.rows[i] = _mm512_mul_ps (state, k.feedback);
    }
}

// The group's second half: the combs' new samples written back, the
// all-passes and the mix, stored unclipped, its samples past the knee noted.
inline void finishGroup (Kr9Stretch& left, Kr9Stretch& right, const PairControls& k, CombGroup& g, int n, KneeSamples& knee) noexcept
{
    const __m512 half = _mm512_set1_ps (0.5f);
    const __m512 combInput = _mm512_mul_ps (g.input, half);
    samplesToRows (g.rows);
    // Back in comb rows every comb takes the same input samples.
    for (int c = 0; c < 8; ++c)
        storePair (left.lines[c] + n, right.lines[c] + n, _mm512_add_ps (g.rows[c], combInput));

    constexpr std::uint32_t allpassLines = 0xf00u;
    if (((g.leftWord | g.rightWord) & allpassLines) != 0)
    {
        kr9MirrorLines (left, g.leftWord & allpassLines);
        kr9MirrorLines (right, g.rightWord & allpassLines);
    }

    __m512 w = _mm512_mul_ps (g.sum, _mm512_set1_ps (0.2f));
    for (int p = 0; p < 4; ++p)
    {
        const __m512 b = loadPair (left.lines[8 + p] + n, right.lines[8 + p] + n);
        storePair (left.lines[8 + p] + n, right.lines[8 + p] + n, _mm512_add_ps (_mm512_mul_ps (b, half), w));
        w = _mm512_sub_ps (b, w);
    }

    const __m512 y = _mm512_add_ps (_mm512_mul_ps (w, k.level), g.input);
    storePair (left.samples + n, right.samples + n, y);

    if ((g.leftWord | g.rightWord) != 0)
    {
        kr9WrapLines (left, g.leftWord);
        kr9WrapLines (right, g.rightWord);
    }
    notePastKnee (knee, y, n);
}

// A line's own reads and writes: the first half's reads run one group
// ahead of the second half's writes, on a pointer of their own.
inline void stepReads (float** reads, const Kr9Stretch& s, std::uint32_t word) noexcept
{
    for (std::uint32_t lines = word; lines != 0; lines &= lines - 1)
    {
        const int i = __builtin_ctz (lines);
        reads[i] -= s.lineLengths[i];
    }
}

// A settled stereo run, a group of eight samples at a time.
struct PairRun
{
    Kr9Stretch& left;
    Kr9Stretch& right;
    const PairControls controls;
    __m512 state;
    float* leftReads[8];
    float* rightReads[8];

    PairRun (Kr9Stretch& l, Kr9Stretch& r) noexcept
        : left (l), right (r), controls (pairControls (l, r)), state (combLanes (l.filterStates, r.filterStates))
    {
        for (int c = 0; c < 8; ++c)
        {
            leftReads[c] = left.lines[c];
            rightReads[c] = right.lines[c];
        }
    }

    // The first half of the group at sample n: the comb lines are read on
    // pointers of their own, which step back on a wrap as soon as it is read.
    void start (int n, CombGroup& g) noexcept
    {
        constexpr std::uint32_t combLines = 0xffu;
        g.leftWord = left.wraps[n / 8];
        g.rightWord = right.wraps[n / 8];
        const bool combsWrap = ((g.leftWord | g.rightWord) & combLines) != 0;
        if (combsWrap)
        {
            kr9MirrorLines (left, g.leftWord & combLines);
            kr9MirrorLines (right, g.rightWord & combLines);
        }
        readCombs (leftReads, rightReads, n, g);
        if (combsWrap)
        {
            stepReads (leftReads, left, g.leftWord & combLines);
            stepReads (rightReads, right, g.rightWord & combLines);
        }
        g.input = loadPair (left.samples + n, right.samples + n);
        runCombs (controls, state, g);
    }

    // Samples [from, to), a multiple of a group. Each group's first half
    // runs before the previous group's second half, so that the
    // recurrence's chain has independent work beside it. That holds because
    // a group reads only what groups at least two before it wrote (no line is
    // shorter than two groups), and a comb line's mirror, made before its
    // wrapping group's reads, is copied back only after its writes, with no
    // write to the line's first samples in between: true for comb lines of
    // at least three groups.
    void runOverlapped (int from, int to, KneeSamples& knee) noexcept
    {
        CombGroup pending;
        start (from, pending);
        for (int n = from + 8; n < to; n += 8)
        {
            CombGroup g;
            start (n, g);
            finishGroup (left, right, controls, pending, n - 8, knee);
            pending = g;
        }
        finishGroup (left, right, controls, pending, to - 8, knee);
    }

    // One group at a time, for comb lines too short to overlap groups.
    void runInOrder (int from, int to, KneeSamples& knee) noexcept
    {
        for (int n = from; n < to; n += 8)
        {
            CombGroup g;
            start (n, g);
            finishGroup (left, right, controls, g, n, knee);
        }
    }
};

inline void runSettledPair (Kr9Stretch& left, Kr9Stretch& right, int numSamples) noexcept
{
    PairRun run { left, right };
    KneeSamples knee;
    const bool overlap = std::min (left.shortestComb, right.shortestComb) >= 3 * Kr9Stretch::groupSize;
    for (int from = 0; from < numSamples; from += chunkLength)
    {
        const int to = std::min (numSamples, from + chunkLength);
        if (overlap)
            run.runOverlapped (from, to, knee);
        else
            run.runInOrder (from, to, knee);
        clipPastKnee (knee, left.samples, right.samples, from, to);
    }
    storeCombLanes (left.filterStates, right.filterStates, run.state);
    clipNonFinite (knee, left, right, numSamples);
}
} // namespace pair512
