// Comb kernel for any x86-64: two 4-lane SSE registers hold the eight combs.
#include "Kr9SoftClipLanes.h"
#include "Kr9StretchKernel.h"

#include <cmath>

#include <emmintrin.h>

namespace
{
// Eight floats held as two registers. In the comb code lane c belongs to comb c, with combs 0 to 3
// in low and 4 to 7 in high; the clipping code uses the same pair for eight consecutive samples.
struct Lanes
{
    __m128 low, high;
};

// Samples per comb that one loadCombs or storeCombs call moves. It has to equal the register
// width, because both functions rely on 4x4 transposes.
constexpr int step = 4;

inline Lanes add (Lanes a, Lanes b) noexcept { return { _mm_add_ps (a.low, b.low), _mm_add_ps (a.high, b.high) }; }
inline Lanes mul (Lanes a, Lanes b) noexcept { return { _mm_mul_ps (a.low, b.low), _mm_mul_ps (a.high, b.high) }; }
inline Lanes sub (Lanes a, Lanes b) noexcept { return { _mm_sub_ps (a.low, b.low), _mm_sub_ps (a.high, b.high) }; }

// Clearing the sign bit gives the magnitude, so -0.9 is tested as 0.9 and sets its lane to all
// ones, while exactly 0.85 leaves it zero. The compare is "not less or equal" instead of "greater"
// because a NaN then sets its lane too and can't slip past the clipper.
inline Lanes beyondKnee (Lanes y) noexcept
{
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 knee = _mm_set1_ps (0.85f);
    return { _mm_cmpnle_ps (_mm_and_ps (y.low, magnitude), knee), _mm_cmpnle_ps (_mm_and_ps (y.high, magnitude), knee) };
}
// Lane operations for the vector clipper, four lanes at a time.
struct ClipLanes
{
    using V = __m128;
    using M = __m128;
    static V set (float v) noexcept { return _mm_set1_ps (v); }
    static V fromBits (std::uint32_t bits) noexcept { return _mm_castsi128_ps (_mm_set1_epi32 ((int) bits)); }
    static V add (V a, V b) noexcept { return _mm_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm_mul_ps (a, b); }
    static V div (V a, V b) noexcept { return _mm_div_ps (a, b); }
    static V min (V a, V b) noexcept { return _mm_min_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm_max_ps (a, b); }
    static V abs (V a) noexcept { return _mm_and_ps (a, fromBits (0x7fffffffu)); }
    static V negate (V a) noexcept { return _mm_xor_ps (a, fromBits (0x80000000u)); }
    // Only ORs the sign bit in, so a must come with its own sign bit clear: a negative a stays
    // negative whatever sign holds.
    static V withSignOf (V a, V sign) noexcept { return _mm_or_ps (a, _mm_and_ps (sign, fromBits (0x80000000u))); }
    // Goes through 32-bit integers, so it holds only for magnitudes below 2^31; -2.7 gives -2.
    static V truncate (V a) noexcept { return _mm_cvtepi32_ps (_mm_cvttps_epi32 (a)); }
    // 2^k for a whole k: the biased exponent k + 127 is built in the float
    // domain, where it is exact, and moved into place by the conversion.
    static V powerOfTwo (V k) noexcept { return _mm_castsi128_ps (_mm_cvttps_epi32 (add (mul (k, set (8388608.0f)), set (1065353216.0f)))); }
    static M less (V a, V b) noexcept { return _mm_cmplt_ps (a, b); }
    static M lessEqual (V a, V b) noexcept { return _mm_cmple_ps (a, b); }
    static M greater (V a, V b) noexcept { return _mm_cmpgt_ps (a, b); }
    static M greaterEqual (V a, V b) noexcept { return _mm_cmpge_ps (a, b); }
    // Blends bit by bit, so each lane of m must be all ones or all zeros, as the compares above
    // produce.
    static V select (M m, V a, V b) noexcept { return _mm_or_ps (_mm_and_ps (m, a), _mm_andnot_ps (m, b)); }
};

inline bool allFinite (Lanes y) noexcept
{
    const __m128 infinity = _mm_set1_ps (__builtin_inff());
    // The ordered compare with infinity fails for an infinity and for a NaN alike. ANDing the two
    // 4-bit masks leaves 0xf only when all eight lanes passed.
    return (_mm_movemask_ps (_mm_cmplt_ps (ClipLanes::abs (y.low), infinity)) & _mm_movemask_ps (_mm_cmplt_ps (ClipLanes::abs (y.high), infinity))) == 0xf;
}

inline Lanes softClipLanes (Lanes y) noexcept
{
    const auto clipped = kr9clip::softClip<kr9clip::TwoAtOnce<ClipLanes>> ({ y.low, y.high });
    return { clipped.first, clipped.second };
}

inline Lanes orBits (Lanes a, Lanes b) noexcept { return { _mm_or_ps (a.low, b.low), _mm_or_ps (a.high, b.high) }; }
inline bool anyBits (Lanes a) noexcept
{
    // Compared as integers, since a set mask lane is a NaN when read as a float. Each zero lane
    // yields four set bits in the byte mask, so 0xffff means that no lane had a bit set.
    const __m128i bits = _mm_castps_si128 (_mm_or_ps (a.low, a.high));
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 (bits, _mm_setzero_si128())) != 0xffff;
}
inline Lanes broadcast (float v) noexcept { const auto x = _mm_set1_ps (v); return { x, x }; }
inline Lanes loadLanes (const float* p) noexcept { return { _mm_loadu_ps (p), _mm_loadu_ps (p + 4) }; }
inline void storeLanes (float* p, Lanes v) noexcept { _mm_storeu_ps (p, v.low); _mm_storeu_ps (p + 4, v.high); }
inline void softClipTwoGroups (Lanes first, Lanes second, float* x) noexcept
{
    using Four = kr9clip::TwoAtOnce<kr9clip::TwoAtOnce<ClipLanes>>;
    const auto y = kr9clip::softClip<Four> ({ { first.low, first.high }, { second.low, second.high } });
    storeLanes (x, { y.first.first, y.first.second });
    storeLanes (x + 8, { y.second.first, y.second.second });
}

// Reads `step` samples of each comb, sums them comb by comb, and turns them
// into one register pair per sample.
inline void loadCombs (const float* const* reads, Lanes* perSample, float* sum) noexcept
{
    __m128 rows[8];
    for (int c = 0; c < 8; ++c)
        rows[c] = _mm_loadu_ps (reads[c]);

    // Adds the combs in order from 0 to 7. Float addition is not associative, so another order
    // could change the low bits of the sum.
    __m128 total = _mm_add_ps (_mm_setzero_ps(), rows[0]);
    for (int c = 1; c < 8; ++c)
        total = _mm_add_ps (total, rows[c]);
    _mm_storeu_ps (sum, total);

    // Before the transposes rows[c] holds four samples of comb c. Afterwards rows[k] holds sample
    // k of combs 0 to 3 and rows[4 + k] the same sample of combs 4 to 7.
    _MM_TRANSPOSE4_PS (rows[0], rows[1], rows[2], rows[3]);
    _MM_TRANSPOSE4_PS (rows[4], rows[5], rows[6], rows[7]);
    for (int k = 0; k < step; ++k)
        perSample[k] = { rows[k], rows[4 + k] };
}

// Reverses the layout change of loadCombs, then adds the same four input samples to every comb on
// the way out, so combInput[k] lands in sample k of all eight.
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

// After a run with samples past the knee: every group with one through the
// vector clipper (which leaves samples up to the knee as they are), two
// groups side by side where both are finite. Groups with an infinity or a
// NaN go through the scalar clipper one sample at a time, which also notes
// them.
inline void clipGroup (Kr9Stretch& s, int n) noexcept
{
    // Always loads eight samples from n on, so that many must be readable even when the knee test
    // then leaves them alone.
    float* x = s.samples + n;
    const Lanes y = loadLanes (x);
    if (! anyBits (beyondKnee (y)))
        return;
    if (allFinite (y))
    {
        storeLanes (x, softClipLanes (y));
        return;
    }
    for (int k = 0; k < 8; ++k)
    {
        // Has to look at the sample before the next line overwrites it. The flag is only ever
        // raised here, so an earlier hit survives later finite samples.
        s.sawNonFinite = s.sawNonFinite || ! std::isfinite (x[k]);
        x[k] = kr9SoftClip (x[k]);
    }
}

// Works on sixteen samples at a time and leaves at most one group of eight to the end, so
// numSamples should be a multiple of eight: 40 samples run as 0 to 15, 16 to 31, then clipGroup at
// 32.
inline void clipAfterRun (Kr9Stretch& s, int numSamples) noexcept
{
    int n = 0;
    for (; n + 16 <= numSamples; n += 16)
    {
        float* x = s.samples + n;
        const Lanes first = loadLanes (x), second = loadLanes (x + 8);
        // Samples up to the knee pass the clipper unchanged.
        if (! anyBits (orBits (beyondKnee (first), beyondKnee (second))))
            continue;
        if (allFinite (first) && allFinite (second))
        {
            softClipTwoGroups (first, second, x);
            continue;
        }
        // Split up so that a finite group still takes the vector path when only its neighbour
        // holds a NaN or an infinity.
        clipGroup (s, n);
        clipGroup (s, n + 8);
    }
    if (n < numSamples)
        clipGroup (s, n);
}
} // namespace

// The kernel body is included inside the unnamed namespace after the lane helpers, so what it
// defines there is private to this file and can use them by name.
void kr9RunStretchSse2 (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept
{
    dispatch (stretches, numChannels, numSamples);
}

// Clips in whole blocks of sixteen with no knee or finiteness test first. A count of 20 reads and
// writes 32 samples, so the buffer must reach the next multiple of sixteen.
void kr9SoftClipSse2 (float* samples, int numSamples) noexcept
{
    for (int n = 0; n < numSamples; n += 16)
        softClipTwoGroups (loadLanes (samples + n), loadLanes (samples + n + 8), samples + n);
}

// ORs the raw bits of the samples, so the result is zero only if every sample is +0.0; a single
// -0.0 leaves the sign bit set. With n = 11, eight samples go through the registers and three
// through the scalar loop; n = 0 returns zero.
std::uint32_t kr9OrOfBitsSse2 (const float* samples, int n) noexcept
{
    __m128i a = _mm_setzero_si128(), b = a;
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        a = _mm_or_si128 (a, _mm_castps_si128 (_mm_loadu_ps (samples + i)));
        b = _mm_or_si128 (b, _mm_castps_si128 (_mm_loadu_ps (samples + i + 4)));
    }
    // The aligned store below faults on an address that is not a multiple of 16.
    alignas (16) std::uint32_t lanes[4];
    _mm_store_si128 ((__m128i*) lanes, _mm_or_si128 (a, b));
    std::uint32_t all = lanes[0] | lanes[1] | lanes[2] | lanes[3];
    for (; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof bits);
        all |= bits;
    }
    return all;
}
