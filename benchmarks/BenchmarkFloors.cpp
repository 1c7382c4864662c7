#include "BenchmarkFloors.h"

#include "BenchmarkSignals.h"
#include "BenchmarkSummary.h"
#include "Kr9Channel.h"

#if defined(__x86_64__)
#include "kernels/Kr9PairAccess512.h"

#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace kr9bench
{
namespace
{
constexpr int samplesPerIteration = 512;

// The values come through an empty asm statement, so that the compiler
// knows nothing of them and keeps every operation.
template <typename V>
inline void hide (V& v) noexcept
{
#if defined(__aarch64__)
    asm volatile ("" : "+w"(v));
#else
    asm volatile ("" : "+v"(v));
#endif
}

// A vector of 4, 8 or 16 samples; arithmetic on it compiles to the caller's
// instruction set.
typedef float Four __attribute__ ((vector_size (16)));
typedef float Eight __attribute__ ((vector_size (32)));
typedef float Sixteen __attribute__ ((vector_size (64)));

// One step per stereo sample: the sixteen combs' states in `registers`
// vectors, each a chain of its own, advanced together. Always inlined, so
// that each caller compiles it for its own instruction set.
template <typename V, std::size_t registers>
__attribute__ ((always_inline)) inline void advanceChains (float* out) noexcept
{
    V input = V {} + 0.01f, oneMinusDamping = V {} + 0.8f, damping = V {} + 0.2f;
    hide (input);
    hide (oneMinusDamping);
    hide (damping);
    // Each start hidden on its own: equal chains the compiler can see are
    // computed once, which would time one register instead of all.
    V s[registers];
    for (auto& chain : s)
    {
        chain = input;
        hide (chain);
    }
    for (int n = 0; n < samplesPerIteration; ++n)
        for (auto& chain : s)
            chain = input * oneMinusDamping + chain * damping;
    std::memcpy (out, s, sizeof s);
}

// Four lanes: the SSE2 and NEON kernels' width.
void chainFourWide (float* out) noexcept { advanceChains<Four, 4> (out); }

#if defined(__x86_64__)
__attribute__ ((target ("avx"))) void chainAvx (float* out) noexcept { advanceChains<Eight, 2> (out); }

__attribute__ ((target ("avx512f"))) void chainAvx512 (float* out) noexcept { advanceChains<Sixteen, 1> (out); }
#endif

// Both channels' lines at their real lengths, each with room for a group
// that runs over its end: the traffic is the engine's, the wrap is not.
struct TrafficLines
{
    static constexpr int count = numChannels * Kr9Channel::numLines;
    std::vector<float> storage[count];
    float* starts[count];
    int lengths[count];
    int positions[count] {};

    TrafficLines()
    {
        int i = 0;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            for (int length : Kr9Channel::combReferenceLengths)
                add (i++, Kr9Channel::delayLength (length, sampleRate, channel));
            for (int length : Kr9Channel::allpassReferenceLengths)
                add (i++, Kr9Channel::delayLength (length, sampleRate, channel));
        }
    }

    void add (int i, int length)
    {
        storage[i].assign ((std::size_t) length + 8, 0.0f);
        starts[i] = storage[i].data();
        lengths[i] = length;
    }

    // Points `at` at every line's position and returns the groups until the
    // first line runs over its end, at most `left`.
    int openRun (int left, float** at) const noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            at[i] = starts[i] + positions[i];
            left = std::min (left, (lengths[i] - positions[i] + 7) / 8);
        }
        return std::max (left, 1);
    }

    void step (int groups) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            positions[i] += 8 * groups;
            if (positions[i] >= lengths[i])
                positions[i] -= lengths[i];
        }
    }
};

// Eight samples read and written back, at any alignment: as one vector where
// the caller's instruction set has one that wide, as two otherwise.
__attribute__ ((always_inline)) inline void rewrite (float* samples, Eight zero) noexcept
{
    Eight v;
    std::memcpy (&v, samples, sizeof v);
    v = v + zero;
    std::memcpy (samples, &v, sizeof v);
}

// Every line read and written back at its position, and the block's input
// read and its output written, a group of eight stereo samples at a time, in
// runs that no line's end interrupts. Always inlined, so that each caller
// compiles it for its own instruction set.
__attribute__ ((always_inline)) inline void moveLineTraffic (TrafficLines& lines, float* block) noexcept
{
    float hidden = 0.0f;
    asm volatile ("" : "+m"(hidden));
    const Eight zero = Eight {} + hidden;
    for (int group = 0, groups = samplesPerIteration / 8; group < groups;)
    {
        float* at[TrafficLines::count];
        const int run = lines.openRun (groups - group, at);
        for (int g = 0; g < run; ++g)
        {
            for (auto* line : at)
                rewrite (line + 8 * g, zero);
            rewrite (block + 16 * (group + g), zero);
            rewrite (block + 16 * (group + g) + 8, zero);
        }
        lines.step (run);
        group += run;
    }
}

void trafficFourWide (TrafficLines& lines, float* block) noexcept { moveLineTraffic (lines, block); }

#if defined(__x86_64__)
__attribute__ ((target ("avx"))) void trafficAvx (TrafficLines& lines, float* block) noexcept { moveLineTraffic (lines, block); }

// The line traffic again, each comb line's new samples now waiting on the
// recurrence, whose every step waits on a comb line's read: the data flow
// the network imposes, without the transposes that bring each sample to its
// comb's lane, the comb sum, the all-passes' arithmetic and the mix. Each
// register holds a comb's eight samples of both channels, as the engine's
// widest kernel pairs them.
__attribute__ ((target ("avx512f"))) void chainedTrafficAvx512 (TrafficLines& lines, float* block) noexcept
{
    constexpr int rightLines = Kr9Channel::numLines;
    __m512 oneMinusDamping = _mm512_set1_ps (0.8f), damping = _mm512_set1_ps (0.2f), state = _mm512_set1_ps (0.01f);
    __m256 zero = _mm256_setzero_ps();
    hide (oneMinusDamping);
    hide (damping);
    hide (zero);
    for (int group = 0, groups = samplesPerIteration / 8; group < groups;)
    {
        float* at[TrafficLines::count];
        const int run = lines.openRun (groups - group, at);
        for (int g = 0; g < run; ++g)
        {
            for (int c = 0; c < Kr9Channel::numCombs; ++c)
            {
                float* left = at[c] + 8 * g;
                float* right = at[rightLines + c] + 8 * g;
                // Read and written by the engine's own pair accessors.
                const __m512 read = pair512::loadPair (left, right);
                state = _mm512_add_ps (_mm512_mul_ps (read, oneMinusDamping), _mm512_mul_ps (state, damping));
                pair512::storePair (left, right, state);
            }
            for (int a = Kr9Channel::numCombs; a < Kr9Channel::numLines; ++a)
                for (float* line : { at[a] + 8 * g, at[rightLines + a] + 8 * g })
                    _mm256_storeu_ps (line, _mm256_add_ps (_mm256_loadu_ps (line), zero));
            float* io = block + 16 * (group + g);
            _mm256_storeu_ps (io, _mm256_add_ps (_mm256_loadu_ps (io), zero));
            _mm256_storeu_ps (io + 8, _mm256_add_ps (_mm256_loadu_ps (io + 8), zero));
        }
        lines.step (run);
        group += run;
    }
}

// A mask the compiler must compute, though nothing reads it.
inline void sinkMask (__mmask16 m) noexcept
{
    asm volatile ("" : : "k"(m));
}

// The vector operations of one group of the AVX-512 kernel's stereo loop,
// counted from its code, with no memory and nothing to wait on: 64
// multiplies, adds and subtracts (the recurrence, the comb sum and writes,
// the all-passes, the mix); 50 that only the shuffle port runs (two
// transposes of 24, two compares for the knee); and 14 that either vector
// port runs (13 reads' merges, an and).
#define KR9_AVX512_INLINE __attribute__ ((target ("avx512f"), always_inline)) inline

KR9_AVX512_INLINE void multiplyAdds (__m512& v, __m512 k) noexcept
{
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        v = _mm512_add_ps (_mm512_mul_ps (v, k), k);
}

// The zero-masked forms with every lane kept are the plain instructions,
// which trip GCC 12's uninitialised-value warning.
KR9_AVX512_INLINE void shuffles (__m512& v, __m512 k, __m512i order) noexcept
{
    constexpr __mmask16 all = 0xffff;
#pragma GCC unroll 2
    for (int i = 0; i < 2; ++i)
    {
        v = _mm512_maskz_unpacklo_ps (all, v, k);
        v = _mm512_maskz_unpackhi_ps (all, v, k);
        v = _mm512_maskz_shuffle_ps (all, v, k, 0x44);
        v = _mm512_maskz_shuffle_ps (all, v, k, 0xee);
        v = _mm512_maskz_shuffle_f32x4 (all, v, k, 0x88);
        v = _mm512_permutex2var_ps (v, order, k);
    }
}

KR9_AVX512_INLINE void merge (__m512& v, __m512 k) noexcept
{
    v = _mm512_mask_blend_ps (0xff00, v, k);
    hide (v);
}

__attribute__ ((target ("avx512f"))) void vectorWorkAvx512 (float* out) noexcept
{
    __m512 k = _mm512_set1_ps (0.999f);
    hide (k);
    const __m512i order = _mm512_set1_epi32 (3);
    // Named values rather than arrays, so that every one stays in a register:
    // eight chains of arithmetic, four of shuffles, four of merges.
    __m512 a0 = k, a1 = k, a2 = k, a3 = k, a4 = k, a5 = k, a6 = k, a7 = k;
    __m512 s0 = k, s1 = k, s2 = k, s3 = k, m0 = k, m1 = k, m2 = k, m3 = k;
    // Hidden one by one: otherwise the compiler sees equal chains and keeps one.
#pragma GCC unroll 16
    for (auto* v : { &a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7, &s0, &s1, &s2, &s3, &m0, &m1, &m2, &m3 })
        hide (*v);
    for (int group = 0; group < samplesPerIteration / 8; ++group)
    {
#pragma GCC unroll 16
        for (auto* v : { &a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7 })
            multiplyAdds (*v, k);
#pragma GCC unroll 16
        for (auto* v : { &s0, &s1, &s2, &s3 })
            shuffles (*v, k, order);
        sinkMask (_mm512_cmp_ps_mask (s0, k, _CMP_GT_OQ));
        sinkMask (_mm512_cmp_ps_mask (s1, k, _CMP_LT_OQ));
#pragma GCC unroll 16
        for (auto* v : { &m0, &m1, &m2, &m3, &m0, &m1, &m2, &m3, &m0, &m1, &m2, &m3, &m0 })
            merge (*v, k);
        m1 = _mm512_castsi512_ps (_mm512_and_si512 (_mm512_castps_si512 (m1), _mm512_castps_si512 (k)));
    }
    __m512 total = k;
    for (const __m512 v : { a0, a1, a2, a3, a4, a5, a6, a7, s0, s1, s2, s3, m0, m1, m2, m3 })
        total = _mm512_add_ps (total, v);
    _mm512_storeu_ps (out, total);
}
#undef KR9_AVX512_INLINE
#endif

// The floors that follow the AVX-512 kernel's own layout mean nothing under another.
bool skippedBesideAvx512 (benchmark::State& state)
{
    if (Kr9Channel::activeKernel() == Kr9Channel::Kernel::avx512)
        return false;
    state.SkipWithError ("measured for the AVX-512 kernel only");
    return true;
}
} // namespace

void recurrenceFloor (benchmark::State& state)
{
    alignas (64) float out[16];
#if defined(__x86_64__)
    const auto kernel = Kr9Channel::activeKernel();
#endif
    for (auto _ : state)
    {
#if defined(__x86_64__)
        if (kernel == Kr9Channel::Kernel::avx512)
            chainAvx512 (out);
        else if (kernel == Kr9Channel::Kernel::avx)
            chainAvx (out);
        else
#endif
            chainFourWide (out);
        benchmark::DoNotOptimize (out);
    }
    setChannelSampleRate (state, samplesPerIteration);
}

void lineTrafficFloor (benchmark::State& state)
{
    TrafficLines lines;
    std::vector<float> block ((std::size_t) (numChannels * samplesPerIteration), 0.0f);
#if defined(__x86_64__)
    // The engine's kernels all move a group's eight samples at once except
    // SSE2's (and NEON's, AArch64's only one).
    const bool wide = Kr9Channel::activeKernel() != Kr9Channel::Kernel::sse2;
#endif
    for (auto _ : state)
    {
#if defined(__x86_64__)
        if (wide)
            trafficAvx (lines, block.data());
        else
#endif
            trafficFourWide (lines, block.data());
        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    }
    setChannelSampleRate (state, samplesPerIteration);
}

void vectorWorkFloor (benchmark::State& state)
{
    if (skippedBesideAvx512 (state))
        return;
#if defined(__x86_64__)
    alignas (64) float out[16];
    for (auto _ : state)
    {
        vectorWorkAvx512 (out);
        benchmark::DoNotOptimize (out);
    }
#endif
    setChannelSampleRate (state, samplesPerIteration);
}

void chainedTrafficFloor (benchmark::State& state)
{
    if (skippedBesideAvx512 (state))
        return;
#if defined(__x86_64__)
    TrafficLines lines;
    std::vector<float> block ((std::size_t) (numChannels * samplesPerIteration), 0.0f);
    for (auto _ : state)
    {
        chainedTrafficAvx512 (lines, block.data());
        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    }
#endif
    setChannelSampleRate (state, samplesPerIteration);
}
} // namespace kr9bench
