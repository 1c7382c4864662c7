// Block processing for Kr9Channel: identical results to one process() call
// per sample, computed along time in groups of eight samples. No delay line is
// shorter than two groups, so a group may read all its delayed samples before
// writing any; only the comb filters' one-pole recurrence stays serial, with
// one comb per lane.
#include "Kr9Channel.h"
#include "kernels/Kr9StretchKernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int groupSize = Kr9Stretch::groupSize;

// Controls still gliding towards their targets take a value per sample,
// computed this many samples at a time.
constexpr int glidingRun = 256;
// Settled controls stay settled for the rest of the block: one run covers up
// to this many samples.
constexpr int settledRun = 4096;

static_assert (Kr9Channel::minimumLength >= 2 * groupSize, "a group must not read what it writes");
static_assert (Kr9DelayLine::mirrorLength >= groupSize, "a group that runs over a line's end needs its mirror");

Kr9Channel::Kernel widestKernel() noexcept
{
    if (Kr9Channel::kernelAvailable (Kr9Channel::Kernel::avx512))
        return Kr9Channel::Kernel::avx512;
    if (Kr9Channel::kernelAvailable (Kr9Channel::Kernel::avx))
        return Kr9Channel::Kernel::avx;
    return Kr9Channel::Kernel::sse2;
}

std::atomic<Kr9Channel::Kernel> selectedKernel { widestKernel() };

struct Scratch
{
    float oneMinusDamping[glidingRun];
    float damping[glidingRun];
    float feedback[glidingRun];
    float level[glidingRun];
    std::uint32_t wraps[settledRun / groupSize + Kr9Stretch::numLines]; // a word per group, and a spare per line
};
} // namespace

float kr9SoftClip (float y) noexcept { return Kr9Channel::softClip (y); }

bool Kr9Channel::kernelAvailable (Kernel kernel) noexcept
{
    __builtin_cpu_init();
    switch (kernel)
    {
        case Kernel::sse2: return true;
        case Kernel::avx: return __builtin_cpu_supports ("avx") != 0;
        case Kernel::avx512: return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0;
    }
    return false;
}

Kr9Channel::Kernel Kr9Channel::activeKernel() noexcept { return selectedKernel.load (std::memory_order_relaxed); }

void Kr9Channel::selectKernel (Kernel kernel) noexcept
{
    selectedKernel.store (kernelAvailable (kernel) ? kernel : Kernel::sse2, std::memory_order_relaxed);
}

struct Kr9BlockAccess
{
    static Kr9DelayLine& line (Kr9Channel& ch, int i) noexcept
    {
        return i < Kr9Channel::numCombs ? ch.combBuffers[(std::size_t) i] : ch.allpassBuffers[(std::size_t) (i - Kr9Channel::numCombs)];
    }

    static int& position (Kr9Channel& ch, int i) noexcept
    {
        return i < Kr9Channel::numCombs ? ch.combIndices[(std::size_t) i] : ch.allpassIndices[(std::size_t) (i - Kr9Channel::numCombs)];
    }

    // Points the run at every line's current position and marks, each time
    // a line's end falls inside the run, the group that holds the line's last
    // sample: it mirrors the line before and wraps it after. Where the end
    // falls on a group boundary the mirror changes nothing but costs no test.
    static void openLines (Kr9Channel& ch, Kr9Stretch& s, std::uint32_t* wraps, int length) noexcept
    {
        const int spare = length / groupSize;
        std::fill_n (wraps, spare + Kr9Stretch::numLines, 0u);
        for (int i = 0; i < Kr9Stretch::numLines; ++i)
        {
            auto& l = line (ch, i);
            const int size = (int) l.size();
            const int at = position (ch, i);
            s.lines[i] = l.data() + at;
            s.lineStarts[i] = l.data();
            s.lineLengths[i] = size;

            // Sample t of the run is the first at the line's start again. The
            // first time is marked without a branch (a run without it marks
            // a spare word of its own past the run's, so that lines do not
            // wait on each other's marks), as whether it falls inside the run
            // changes from run to run. A line that ends with the run needs
            // nothing: the position steps on past it.
            const std::uint32_t bit = 1u << i;
            const int first = size - at;
            const int inside = first < length;
            wraps[spare + i + ((first - 1) / groupSize - spare - i) * inside] |= bit;
            if (size < length)
                for (int t = first + size; t < length; t += size)
                    wraps[(t - 1) / groupSize] |= bit;
        }
        s.wraps = wraps;
    }

    static void advanceLines (Kr9Channel& ch, int length) noexcept
    {
        for (int i = 0; i < Kr9Stretch::numLines; ++i)
        {
            const int size = (int) line (ch, i).size();
            int& at = position (ch, i);
            at += length;
            if (at >= size)
            {
                at -= size;
                // Only a line shorter than the run goes round more than once.
                if (at >= size)
                    at %= size;
            }
        }
    }

    // Once the smoothers have reached the point where a step no longer moves
    // them, every later step gives the same values: for the rest of the block.
    static bool isSettled (const Kr9Channel& ch, float decay, float tone, float level, float a) noexcept
    {
        return (decay - ch.smoothedDecay) * a + ch.smoothedDecay == ch.smoothedDecay
            && (tone - ch.smoothedTone) * a + ch.smoothedTone == ch.smoothedTone
            && (level - ch.smoothedLevel) * a + ch.smoothedLevel == ch.smoothedLevel;
    }

    static void storeControls (const Kr9Channel& ch, Scratch& s, int i) noexcept
    {
        s.feedback[i] = ch.smoothedDecay * 0.27f + 0.7f;
        s.damping[i] = (1.0f - ch.smoothedTone) * 0.85f + 0.05f;
        s.oneMinusDamping[i] = 1.0f - s.damping[i];
        s.level[i] = ch.smoothedLevel;
    }

    // The controls for the next n samples: per sample while gliding; only
    // the first entry when settled, or all n entries the same when the
    // kernel needs them per sample anyway.
    static void storeRunControls (Kr9Channel& ch, Scratch& s, int n, bool settled, bool perSample,
                                  float decay, float tone, float level, float a) noexcept
    {
        if (settled)
        {
            storeControls (ch, s, 0);
            if (perSample)
            {
                std::fill_n (s.feedback + 1, n - 1, s.feedback[0]);
                std::fill_n (s.damping + 1, n - 1, s.damping[0]);
                std::fill_n (s.oneMinusDamping + 1, n - 1, s.oneMinusDamping[0]);
                std::fill_n (s.level + 1, n - 1, s.level[0]);
            }
            return;
        }

        for (int i = 0; i < n; ++i)
        {
            ch.smoothedDecay = (decay - ch.smoothedDecay) * a + ch.smoothedDecay;
            ch.smoothedTone = (tone - ch.smoothedTone) * a + ch.smoothedTone;
            ch.smoothedLevel = (level - ch.smoothedLevel) * a + ch.smoothedLevel;
            storeControls (ch, s, i);
        }
    }

    template <int NumChannels>
    static void run (Kr9Channel* const* channels, float* const* samples, int numSamples,
                     float decay, float tone, float level, float sampleRate) noexcept
    {
        if (numSamples <= 0)
            return;

        float coefficient[NumChannels];
        for (int ch = 0; ch < NumChannels; ++ch)
        {
            if (! channels[ch]->isPrepared())
                channels[ch]->prepare (sampleRate, 0);
            coefficient[ch] = channels[ch]->smoothingCoefficient (sampleRate);
        }

        const auto kernel = Kr9Channel::activeKernel();
        const auto runStretch = kernel == Kr9Channel::Kernel::avx512 ? kr9RunStretchAvx512
                              : kernel == Kr9Channel::Kernel::avx    ? kr9RunStretchAvx
                                                                     : kr9RunStretchSse2;
        int done = 0;
        bool nonFinite[NumChannels] {};
        Scratch scratch[NumChannels];

        for (;;)
        {
            bool settled[NumChannels];
            bool allSettled = true;
            for (int ch = 0; ch < NumChannels; ++ch)
            {
                settled[ch] = isSettled (*channels[ch], decay, tone, level, coefficient[ch]);
                allSettled = allSettled && settled[ch];
            }

            int length = std::min (numSamples - done, allSettled ? settledRun : glidingRun);
            length -= length % groupSize;
            if (length == 0)
                break;

            Kr9Stretch stretches[NumChannels];
            for (int ch = 0; ch < NumChannels; ++ch)
            {
                auto& channel = *channels[ch];
                auto& s = scratch[ch];
                // The kernels take a pair as settled only when both channels
                // are; otherwise a settled one needs its values at every sample.
                storeRunControls (channel, s, length, settled[ch], ! allSettled, decay, tone, level, coefficient[ch]);

                auto& stretch = stretches[ch];
                openLines (channel, stretch, s.wraps, length);
                stretch.filterStates = channel.combFilterStates.data();
                stretch.oneMinusDamping = s.oneMinusDamping;
                stretch.damping = s.damping;
                stretch.feedback = s.feedback;
                stretch.level = s.level;
                stretch.samples = samples[ch] + done;
                stretch.constantControls = allSettled;
                stretch.sawNonFinite = false;
            }

            runStretch (stretches, NumChannels, length);

            for (int ch = 0; ch < NumChannels; ++ch)
            {
                nonFinite[ch] = nonFinite[ch] || stretches[ch].sawNonFinite;
                advanceLines (*channels[ch], length);
            }

            done += length;
        }

        // Fewer than eight samples left: one at a time.
        for (int i = done; i < numSamples; ++i)
        {
            for (int ch = 0; ch < NumChannels; ++ch)
            {
                float& x = samples[ch][i];
                nonFinite[ch] = nonFinite[ch] || ! std::isfinite (x);
                x = channels[ch]->processSample (x, decay, tone, level, coefficient[ch]);
                nonFinite[ch] = nonFinite[ch] || ! std::isfinite (x);
            }
        }

        // A non-finite sample would stay in the lines for good: silence the
        // channel so that finite input brings it back from the next block on.
        for (int ch = 0; ch < NumChannels; ++ch)
            if (nonFinite[ch])
                channels[ch]->reset();
    }
};

void Kr9Channel::processBlock (float* samples, int numSamples, float decay, float tone, float level, float sampleRate)
{
    Kr9Channel* channels[] = { this };
    float* buffers[] = { samples };
    Kr9BlockAccess::run<1> (channels, buffers, numSamples, decay, tone, level, sampleRate);
}

void Kr9Channel::processPair (Kr9Channel& left, float* leftSamples, Kr9Channel& right, float* rightSamples,
                              int numSamples, float decay, float tone, float level, float sampleRate)
{
    Kr9Channel* channels[] = { &left, &right };
    float* buffers[] = { leftSamples, rightSamples };
    Kr9BlockAccess::run<2> (channels, buffers, numSamples, decay, tone, level, sampleRate);
}
