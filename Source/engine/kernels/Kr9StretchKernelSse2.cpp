// Comb kernel for any x86-64: two 4-lane SSE registers hold the eight combs.
#include "Kr9StretchKernel.h"

#include <cmath>

#include <emmintrin.h>

namespace
{
struct Lanes
{
    __m128 low, high;
};

constexpr int step = 4;

inline Lanes add (Lanes a, Lanes b) noexcept { return { _mm_add_ps (a.low, b.low), _mm_add_ps (a.high, b.high) }; }
inline Lanes mul (Lanes a, Lanes b) noexcept { return { _mm_mul_ps (a.low, b.low), _mm_mul_ps (a.high, b.high) }; }
inline Lanes sub (Lanes a, Lanes b) noexcept { return { _mm_sub_ps (a.low, b.low), _mm_sub_ps (a.high, b.high) }; }

inline bool allWithinKnee (Lanes y) noexcept
{
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 knee = _mm_set1_ps (0.85f);
    const int low = _mm_movemask_ps (_mm_cmple_ps (_mm_and_ps (y.low, magnitude), knee));
    const int high = _mm_movemask_ps (_mm_cmple_ps (_mm_and_ps (y.high, magnitude), knee));
    return (low & high) == 0xf;
}
inline Lanes broadcast (float v) noexcept { const auto x = _mm_set1_ps (v); return { x, x }; }
inline Lanes loadLanes (const float* p) noexcept { return { _mm_loadu_ps (p), _mm_loadu_ps (p + 4) }; }
inline void storeLanes (float* p, Lanes v) noexcept { _mm_storeu_ps (p, v.low); _mm_storeu_ps (p + 4, v.high); }

// Reads `step` samples of each comb, sums them comb by comb, and turns them
// into one register pair per sample.
inline void loadCombs (const float* const* reads, Lanes* perSample, float* sum) noexcept
{
    __m128 rows[8];
    for (int c = 0; c < 8; ++c)
        rows[c] = _mm_loadu_ps (reads[c]);

    __m128 total = _mm_add_ps (_mm_setzero_ps(), rows[0]);
    for (int c = 1; c < 8; ++c)
        total = _mm_add_ps (total, rows[c]);
    _mm_storeu_ps (sum, total);

    _MM_TRANSPOSE4_PS (rows[0], rows[1], rows[2], rows[3]);
    _MM_TRANSPOSE4_PS (rows[4], rows[5], rows[6], rows[7]);
    for (int k = 0; k < step; ++k)
        perSample[k] = { rows[k], rows[4 + k] };
}

inline void storeCombs (const Lanes* perSample, const float* combInput, float* const* writes) noexcept
{
    __m128 rows[8];
    for (int k = 0; k < step; ++k)
    {
        rows[k] = perSample[k].low;
        rows[4 + k] = perSample[k].high;
    }
    _MM_TRANSPOSE4_PS (rows[0], rows[1], rows[2], rows[3]);
    _MM_TRANSPOSE4_PS (rows[4], rows[5], rows[6], rows[7]);
    const __m128 input = _mm_loadu_ps (combInput);
    for (int c = 0; c < 8; ++c)
        _mm_storeu_ps (writes[c], _mm_add_ps (rows[c], input));
}

#include "Kr9StretchKernelBody.h"
} // namespace

void kr9RunStretchSse2 (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept
{
    dispatch (stretches, numChannels, numSamples);
}
