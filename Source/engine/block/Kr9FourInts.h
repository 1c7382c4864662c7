#pragma once

// Four ints at a time for the block steps, on either architecture's baseline
// vector set (SSE2 on x86-64, Advanced SIMD on AArch64): the same lane
// operations, so the steps read the same on both.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#else
#error "the block steps need SSE2 or Advanced SIMD"
#endif

namespace kr9block::four
{
#if defined(__SSE2__)
using Ints = __m128i;

inline Ints load (const int* p) noexcept
{
    Ints v;
    std::memcpy (&v, p, sizeof v);
    return v;
}
inline void store (int* p, Ints v) noexcept { std::memcpy (p, &v, sizeof v); }
inline void storeZeros (std::uint32_t* p) noexcept { _mm_storeu_si128 (reinterpret_cast<__m128i_u*> (p), _mm_setzero_si128()); }
inline Ints splat (int v) noexcept { return _mm_set1_epi32 (v); }
inline Ints add (Ints a, Ints b) noexcept { return _mm_add_epi32 (a, b); }
inline Ints sub (Ints a, Ints b) noexcept { return _mm_sub_epi32 (a, b); }
// All bits set in the lanes where a < b.
inline Ints less (Ints a, Ints b) noexcept { return _mm_cmplt_epi32 (a, b); }
// Bit i set where lane i of a mask is set.
inline std::uint32_t laneBits (Ints mask) noexcept { return (std::uint32_t) _mm_movemask_ps (_mm_castsi128_ps (mask)); }
// v where the mask is clear, 0 where it is set.
inline Ints unlessMask (Ints mask, Ints v) noexcept { return _mm_andnot_si128 (mask, v); }
#else
using Ints = int32x4_t;

inline Ints load (const int* p) noexcept { return vld1q_s32 (p); }
inline void store (int* p, Ints v) noexcept { vst1q_s32 (p, v); }
inline void storeZeros (std::uint32_t* p) noexcept { vst1q_u32 (p, vdupq_n_u32 (0)); }
inline Ints splat (int v) noexcept { return vdupq_n_s32 (v); }
inline Ints add (Ints a, Ints b) noexcept { return vaddq_s32 (a, b); }
inline Ints sub (Ints a, Ints b) noexcept { return vsubq_s32 (a, b); }
inline Ints less (Ints a, Ints b) noexcept { return vreinterpretq_s32_u32 (vcltq_s32 (a, b)); }
inline std::uint32_t laneBits (Ints mask) noexcept
{
    // Each lane's top bit, weighted by its place, summed across.
    const uint32_t weights[4] = { 1, 2, 4, 8 };
    return vaddvq_u32 (vandq_u32 (vreinterpretq_u32_s32 (mask), vld1q_u32 (weights)));
}
inline Ints unlessMask (Ints mask, Ints v) noexcept { return vbicq_s32 (v, mask); }
#endif
} // namespace kr9block::four
