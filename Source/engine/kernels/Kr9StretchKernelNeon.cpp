// Comb kernel for any AArch64: two 4-lane Advanced SIMD registers hold the
// eight combs, as the SSE2 kernel's do on x86-64. Every operation is the same
// single float operation in each lane (no fused multiply-add: the engine is
// built with -ffp-contract=off, which the intrinsics' plain vector operators
// obey), and the bit operations that take a sign or a magnitude are done on
// the bits, as on x86, so that flush-to-zero mode never touches them.
#include "Kr9SoftClipLanes.h"
#include "Kr9StretchKernel.h"

#include <cmath>

#include <arm_neon.h>

namespace
{
struct Lanes
{
    float32x4_t low, high;
};

constexpr int step = 4;

inline float32x4_t bitsAsFloats (uint32x4_t v) noexcept { return vreinterpretq_f32_u32 (v); }
inline uint32x4_t floatsAsBits (float32x4_t v) noexcept { return vreinterpretq_u32_f32 (v); }

inline Lanes add (Lanes a, Lanes b) noexcept { return { vaddq_f32 (a.low, b.low), vaddq_f32 (a.high, b.high) }; }
inline Lanes mul (Lanes a, Lanes b) noexcept { return { vmulq_f32 (a.low, b.low), vmulq_f32 (a.high, b.high) }; }
inline Lanes sub (Lanes a, Lanes b) noexcept { return { vsubq_f32 (a.low, b.low), vsubq_f32 (a.high, b.high) }; }

// All bits set in the lanes past the knee or not a number, as the SSE2
// kernel's not-less-or-equal comparison gives them.
inline Lanes beyondKnee (Lanes y) noexcept
{
    const float32x4_t knee = vdupq_n_f32 (0.85f);
    auto beyond = [knee] (float32x4_t v)
    {
        const float32x4_t magnitude = bitsAsFloats (vbicq_u32 (floatsAsBits (v), vdupq_n_u32 (0x80000000u)));
        return bitsAsFloats (vmvnq_u32 (vcleq_f32 (magnitude, knee)));
    };
    return { beyond (y.low), beyond (y.high) };
}

// Lane operations for the vector clipper, four lanes at a time.
struct ClipLanes
{
    using V = float32x4_t;
    using M = uint32x4_t;
    static V set (float v) noexcept { return vdupq_n_f32 (v); }
    static V fromBits (std::uint32_t bits) noexcept { return bitsAsFloats (vdupq_n_u32 (bits)); }
    static V add (V a, V b) noexcept { return vaddq_f32 (a, b); }
    static V sub (V a, V b) noexcept { return vsubq_f32 (a, b); }
    static V mul (V a, V b) noexcept { return vmulq_f32 (a, b); }
    static V div (V a, V b) noexcept { return vdivq_f32 (a, b); }
    // The clipper gives these finite, non-zero-signed arguments only, where
    // AArch64's minimum and maximum agree with x86's.
    static V min (V a, V b) noexcept { return vminq_f32 (a, b); }
    static V max (V a, V b) noexcept { return vmaxq_f32 (a, b); }
    static V abs (V a) noexcept { return bitsAsFloats (vbicq_u32 (floatsAsBits (a), vdupq_n_u32 (0x80000000u))); }
    static V negate (V a) noexcept { return bitsAsFloats (veorq_u32 (floatsAsBits (a), vdupq_n_u32 (0x80000000u))); }
    static V withSignOf (V a, V sign) noexcept
    {
        return bitsAsFloats (vorrq_u32 (floatsAsBits (a), vandq_u32 (floatsAsBits (sign), vdupq_n_u32 (0x80000000u))));
    }
    static V truncate (V a) noexcept { return vcvtq_f32_s32 (vcvtq_s32_f32 (a)); }
    // 2^k for a whole k: the biased exponent k + 127 is built in the float
    // domain, where it is exact, and moved into place by the conversion.
    static V powerOfTwo (V k) noexcept
    {
        return vreinterpretq_f32_s32 (vcvtq_s32_f32 (add (mul (k, set (8388608.0f)), set (1065353216.0f))));
    }
    static M less (V a, V b) noexcept { return vcltq_f32 (a, b); }
    static M lessEqual (V a, V b) noexcept { return vcleq_f32 (a, b); }
    static M greater (V a, V b) noexcept { return vcgtq_f32 (a, b); }
    static M greaterEqual (V a, V b) noexcept { return vcgeq_f32 (a, b); }
    static V select (M m, V a, V b) noexcept { return vbslq_f32 (m, a, b); }
};

inline bool allFinite (Lanes y) noexcept
{
    const float32x4_t infinity = vdupq_n_f32 (__builtin_inff());
    const uint32x4_t finite = vandq_u32 (vcltq_f32 (ClipLanes::abs (y.low), infinity), vcltq_f32 (ClipLanes::abs (y.high), infinity));
    return vminvq_u32 (finite) != 0;
}

inline Lanes softClipLanes (Lanes y) noexcept
{
    const auto clipped = kr9clip::softClip<kr9clip::TwoAtOnce<ClipLanes>> ({ y.low, y.high });
    return { clipped.first, clipped.second };
}

inline Lanes orBits (Lanes a, Lanes b) noexcept
{
    return { bitsAsFloats (vorrq_u32 (floatsAsBits (a.low), floatsAsBits (b.low))),
             bitsAsFloats (vorrq_u32 (floatsAsBits (a.high), floatsAsBits (b.high))) };
}
inline bool anyBits (Lanes a) noexcept { return vmaxvq_u32 (vorrq_u32 (floatsAsBits (a.low), floatsAsBits (a.high))) != 0; }
inline Lanes broadcast (float v) noexcept { const auto x = vdupq_n_f32 (v); return { x, x }; }
inline Lanes loadLanes (const float* p) noexcept { return { vld1q_f32 (p), vld1q_f32 (p + 4) }; }
inline void storeLanes (float* p, Lanes v) noexcept { vst1q_f32 (p, v.low); vst1q_f32 (p + 4, v.high); }
inline void softClipTwoGroups (Lanes first, Lanes second, float* x) noexcept
{
    using Four = kr9clip::TwoAtOnce<kr9clip::TwoAtOnce<ClipLanes>>;
    const auto y = kr9clip::softClip<Four> ({ { first.low, first.high }, { second.low, second.high } });
    storeLanes (x, { y.first.first, y.first.second });
    storeLanes (x + 8, { y.second.first, y.second.second });
}

// Four rows of four become four columns: pairs of lanes swap first, then
// pairs of pairs.
inline void transpose (float32x4_t& r0, float32x4_t& r1, float32x4_t& r2, float32x4_t& r3) noexcept
{
    const float32x4_t t0 = vtrn1q_f32 (r0, r1), t1 = vtrn2q_f32 (r0, r1);
    const float32x4_t t2 = vtrn1q_f32 (r2, r3), t3 = vtrn2q_f32 (r2, r3);
    auto pairs = [] (float32x4_t v) { return vreinterpretq_f64_f32 (v); };
    auto fours = [] (float64x2_t v) { return vreinterpretq_f32_f64 (v); };
    r0 = fours (vtrn1q_f64 (pairs (t0), pairs (t2)));
    r1 = fours (vtrn1q_f64 (pairs (t1), pairs (t3)));
    r2 = fours (vtrn2q_f64 (pairs (t0), pairs (t2)));
    r3 = fours (vtrn2q_f64 (pairs (t1), pairs (t3)));
}

// Reads `step` samples of each comb, sums them comb by comb, and turns them
// into one register pair per sample.
inline void loadCombs (const float* const* reads, Lanes* perSample, float* sum) noexcept
{
    float32x4_t rows[8];
    for (int c = 0; c < 8; ++c)
        rows[c] = vld1q_f32 (reads[c]);

    // From +0, as the scalar sum starts, so that a -0 comb sums to +0.
    float32x4_t total = vaddq_f32 (vdupq_n_f32 (0.0f), rows[0]);
    for (int c = 1; c < 8; ++c)
        total = vaddq_f32 (total, rows[c]);
    vst1q_f32 (sum, total);

    transpose (rows[0], rows[1], rows[2], rows[3]);
    transpose (rows[4], rows[5], rows[6], rows[7]);
    for (int k = 0; k < step; ++k)
        perSample[k] = { rows[k], rows[4 + k] };
}

inline void storeCombs (const Lanes* perSample, const float* combInput, float* const* writes) noexcept
{
    float32x4_t rows[8];
    for (int k = 0; k < step; ++k)
    {
        rows[k] = perSample[k].low;
        rows[4 + k] = perSample[k].high;
    }
    transpose (rows[0], rows[1], rows[2], rows[3]);
    transpose (rows[4], rows[5], rows[6], rows[7]);
    const float32x4_t input = vld1q_f32 (combInput);
    for (int c = 0; c < 8; ++c)
        vst1q_f32 (writes[c], vaddq_f32 (rows[c], input));
}

#include "Kr9StretchKernelBody.h"

// After a run with samples past the knee: every group with one through the
// vector clipper (which leaves samples up to the knee as they are), two
// groups side by side where both are finite. Groups with an infinity or a
// NaN go through the scalar clipper one sample at a time, which also notes
// them.
inline void clipGroup (Kr9Stretch& s, int n) noexcept
{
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
        s.sawNonFinite = s.sawNonFinite || ! std::isfinite (x[k]);
        x[k] = kr9SoftClip (x[k]);
    }
}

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
        clipGroup (s, n);
        clipGroup (s, n + 8);
    }
    if (n < numSamples)
        clipGroup (s, n);
}
} // namespace

void kr9RunStretchNeon (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept
{
    dispatch (stretches, numChannels, numSamples);
}

void kr9SoftClipNeon (float* samples, int numSamples) noexcept
{
    for (int n = 0; n < numSamples; n += 16)
        softClipTwoGroups (loadLanes (samples + n), loadLanes (samples + n + 8), samples + n);
}

std::uint32_t kr9OrOfBitsNeon (const float* samples, int n) noexcept
{
    uint32x4_t a = vdupq_n_u32 (0), b = a;
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        a = vorrq_u32 (a, floatsAsBits (vld1q_f32 (samples + i)));
        b = vorrq_u32 (b, floatsAsBits (vld1q_f32 (samples + i + 4)));
    }
    const uint32x4_t both = vorrq_u32 (a, b);
    std::uint32_t all = vgetq_lane_u32 (both, 0) | vgetq_lane_u32 (both, 1) | vgetq_lane_u32 (both, 2) | vgetq_lane_u32 (both, 3);
    for (; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof bits);
        all |= bits;
    }
    return all;
}
