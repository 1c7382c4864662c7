#pragma once

// The eight-lane kernels' clipping after a run: the samples past the knee
// packed together, clipped sixteen at a time and put back, so that the
// clipper's work follows the samples that need it (in a hot mix about one in
// four) rather than every group that holds one. AVX has no compress
// instruction: each half of a group is packed and unpacked by a byte shuffle
// from a table indexed by its four lanes' mask. Included by
// Kr9StretchKernelAvxBody.h after the shared body; it uses that kernel's
// Lanes, ClipLanes and softClipTwoGroups.

namespace packedclip
{
// For each mask of four lanes: the shuffle that moves the marked lanes to the
// front in order, the one that moves them back, the lanes as a blend mask and
// how many are marked.
struct Tables
{
    alignas (16) std::uint8_t pack[16][16];
    alignas (16) std::uint8_t unpack[16][16];
    alignas (16) std::uint32_t lanes[16][4];
    int count[16];
};

constexpr Tables makeTables()
{
    Tables t {};
    for (int mask = 0; mask < 16; ++mask)
    {
        for (int b = 0; b < 16; ++b)
            t.pack[mask][b] = t.unpack[mask][b] = 0x80; // zero
        int marked = 0;
        for (int lane = 0; lane < 4; ++lane)
        {
            if ((mask & (1 << lane)) == 0)
                continue;
            for (int b = 0; b < 4; ++b)
            {
                t.pack[mask][4 * marked + b] = (std::uint8_t) (4 * lane + b);
                t.unpack[mask][4 * lane + b] = (std::uint8_t) (4 * marked + b);
            }
            t.lanes[mask][lane] = 0xffffffffu;
            ++marked;
        }
        t.count[mask] = marked;
    }
    return t;
}

inline constexpr Tables tables = makeTables();

inline __m128i row (const std::uint8_t (&bytes)[16]) noexcept { return _mm_load_si128 (reinterpret_cast<const __m128i*> (bytes)); }

// Appends the marked lanes of four samples at values + count.
inline void packHalf (__m128 y, int mask, float* values, int& count) noexcept
{
    _mm_storeu_ps (values + count, _mm_castsi128_ps (_mm_shuffle_epi8 (_mm_castps_si128 (y), row (tables.pack[mask]))));
    count += tables.count[mask];
}

// The four samples with their marked lanes taken, in order, from values + count.
inline __m128 unpackHalf (__m128 y, int mask, const float* values, int& count) noexcept
{
    const __m128 moved = _mm_castsi128_ps (_mm_shuffle_epi8 (_mm_castps_si128 (_mm_loadu_ps (values + count)), row (tables.unpack[mask])));
    count += tables.count[mask];
    return _mm_blendv_ps (y, moved, _mm_load_ps (reinterpret_cast<const float*> (tables.lanes[mask])));
}

constexpr int chunkLength = 512;

inline void clipChunk (float* samples, int numSamples, bool& sawNonFinite) noexcept
{
    alignas (32) float values[chunkLength + 16];
    std::uint8_t marks[chunkLength / 8];
    bool anyNonFinite = false;

    int count = 0;
    for (int n = 0; n < numSamples; n += 8)
    {
        const Lanes y = loadLanes (samples + n);
        const Lanes magnitude = ClipLanes::abs (y);
        const int finite = _mm256_movemask_ps (_mm256_cmp_ps (magnitude, _mm256_set1_ps (__builtin_inff()), _CMP_LT_OQ));
        const int past = _mm256_movemask_ps (_mm256_cmp_ps (magnitude, _mm256_set1_ps (kr9clip::knee), _CMP_GT_OQ)) & finite;
        anyNonFinite = anyNonFinite || finite != 0xff;
        marks[n / 8] = (std::uint8_t) past;
        packHalf (_mm256_castps256_ps128 (y), past & 15, values, count);
        packHalf (_mm256_extractf128_ps (y, 1), past >> 4, values, count);
    }

    // The lanes past the end of the packed samples are clipped too, and dropped.
    storeLanes (values + count, _mm256_setzero_ps());
    storeLanes (values + count + 8, _mm256_setzero_ps());
    for (int i = 0; i < count; i += 16)
        softClipTwoGroups (loadLanes (values + i), loadLanes (values + i + 8), values + i);

    count = 0;
    for (int n = 0; n < numSamples; n += 8)
    {
        const int past = marks[n / 8];
        const Lanes y = loadLanes (samples + n);
        const __m128 low = unpackHalf (_mm256_castps256_ps128 (y), past & 15, values, count);
        const __m128 high = unpackHalf (_mm256_extractf128_ps (y, 1), past >> 4, values, count);
        storeLanes (samples + n, _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1));
    }

    if (anyNonFinite)
        kr9ClipNonFinite (samples, numSamples, sawNonFinite);
}
} // namespace packedclip

inline void clipAfterRun (Kr9Stretch& s, int numSamples) noexcept
{
    for (int from = 0; from < numSamples; from += packedclip::chunkLength)
        packedclip::clipChunk (s.samples + from, std::min (packedclip::chunkLength, numSamples - from), s.sawNonFinite);
}
