// Block processing for Kr9Channel: identical results to one process() call
// per sample, computed along time between the points where delay lines wrap.
// Within such a stretch every delayed read already exists, so only the comb
// filters' one-pole recurrence stays serial; it runs with one comb per lane.
#include "Kr9Channel.h"
#include "Kr9StretchKernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// A stretch never outruns a line's margin.
constexpr int maxChunk = Kr9DelayLine::margin;
constexpr int vectorMultiple = 8;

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
    float oneMinusDamping[maxChunk];
    float damping[maxChunk];
    float feedback[maxChunk];
    float level[maxChunk];
    bool constantControls;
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
    // A stretch may not be longer than any line: then every read in it sees
    // a value written before the stretch began.
    static int shortestLine (const Kr9Channel& ch) noexcept
    {
        int shortest = maxChunk;
        for (const auto& line : ch.combBuffers)
            shortest = std::min (shortest, (int) line.size());
        for (const auto& line : ch.allpassBuffers)
            shortest = std::min (shortest, (int) line.size());
        return shortest;
    }

    // The next `length` samples of a line from `position` as one contiguous
    // run. Where the run wraps, the shorter of its two pieces is moved into
    // the line's margin beside the other one: the head after the end, or the
    // tail before the start.
    static float* openWindow (Kr9DelayLine& line, int position, int length) noexcept
    {
        const int size = (int) line.size();
        const int tail = size - position;
        if (length <= tail)
            return line.data() + position;

        const int head = length - tail;
        if (head <= tail)
        {
            std::copy_n (line.data(), head, line.data() + size);
            return line.data() + position;
        }

        std::copy_n (line.data() + position, tail, line.data() - tail);
        return line.data() - tail;
    }

    // Moves the piece back after the run was processed, and steps the position on.
    static void closeWindow (Kr9DelayLine& line, int& position, int length) noexcept
    {
        const int size = (int) line.size();
        const int tail = size - position;
        if (length > tail)
        {
            const int head = length - tail;
            if (head <= tail)
                std::copy_n (line.data() + size, head, line.data());
            else
                std::copy_n (line.data() - tail, tail, line.data() + position);
        }

        position += length;
        if (position >= size)
            position -= size;
    }

    static void storeControls (const Kr9Channel& ch, Scratch& s, int i) noexcept
    {
        s.feedback[i] = ch.smoothedDecay * 0.27f + 0.7f;
        s.damping[i] = (1.0f - ch.smoothedTone) * 0.85f + 0.05f;
        s.oneMinusDamping[i] = 1.0f - s.damping[i];
        s.level[i] = ch.smoothedLevel;
    }

    static void spreadSettledControls (Scratch& s, int n) noexcept
    {
        if (! s.constantControls)
            return;
        std::fill_n (s.feedback + 1, n - 1, s.feedback[0]);
        std::fill_n (s.damping + 1, n - 1, s.damping[0]);
        std::fill_n (s.oneMinusDamping + 1, n - 1, s.oneMinusDamping[0]);
        std::fill_n (s.level + 1, n - 1, s.level[0]);
    }

    static void smoothControls (Kr9Channel& ch, int n, float decay, float tone, float level, float a, Scratch& s) noexcept
    {
        // Once the smoothers have reached the point where a step no longer
        // moves them, every later step gives the same values.
        const bool settled = (decay - ch.smoothedDecay) * a + ch.smoothedDecay == ch.smoothedDecay
                          && (tone - ch.smoothedTone) * a + ch.smoothedTone == ch.smoothedTone
                          && (level - ch.smoothedLevel) * a + ch.smoothedLevel == ch.smoothedLevel;

        s.constantControls = settled;
        if (settled)
        {
            // The kernel reads only the first entry of each control then.
            storeControls (ch, s, 0);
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
        int stretchLimit = maxChunk;
        for (int ch = 0; ch < NumChannels; ++ch)
        {
            if (! channels[ch]->isPrepared())
                channels[ch]->prepare (sampleRate, 0);
            coefficient[ch] = channels[ch]->smoothingCoefficient (sampleRate);
            stretchLimit = std::min (stretchLimit, shortestLine (*channels[ch]));
        }

        const auto kernel = Kr9Channel::activeKernel();
        const auto runStretch = kernel == Kr9Channel::Kernel::avx512 ? kr9RunStretchAvx512
                              : kernel == Kr9Channel::Kernel::avx    ? kr9RunStretchAvx
                                                                     : kr9RunStretchSse2;
        int done = 0;
        bool nonFinite[NumChannels] {};

        for (;;)
        {
            int length = std::min (numSamples - done, stretchLimit);
            length -= length % vectorMultiple;
            if (length == 0)
                break;

            Scratch scratch[NumChannels];
            Kr9Stretch stretches[NumChannels];

            for (int ch = 0; ch < NumChannels; ++ch)
            {
                auto& channel = *channels[ch];
                auto& s = scratch[ch];
                float* x = samples[ch] + done;
                smoothControls (channel, length, decay, tone, level, coefficient[ch], s);

                auto& stretch = stretches[ch];
                for (std::size_t c = 0; c < Kr9Channel::numCombs; ++c)
                    stretch.combLines[c] = openWindow (channel.combBuffers[c], channel.combIndices[c], length);
                for (std::size_t p = 0; p < Kr9Channel::numAllpasses; ++p)
                    stretch.allpassLines[p] = openWindow (channel.allpassBuffers[p], channel.allpassIndices[p], length);
                stretch.filterStates = channel.combFilterStates.data();
                stretch.oneMinusDamping = s.oneMinusDamping;
                stretch.damping = s.damping;
                stretch.feedback = s.feedback;
                stretch.level = s.level;
                stretch.samples = x;
                stretch.constantControls = s.constantControls;
                stretch.sawNonFinite = false;
            }

            // The kernels treat a pair as settled only when both channels
            // are; otherwise the settled one needs its values at every sample.
            if (NumChannels == 2 && scratch[0].constantControls != scratch[1].constantControls)
            {
                for (int ch = 0; ch < NumChannels; ++ch)
                {
                    spreadSettledControls (scratch[ch], length);
                    stretches[ch].constantControls = false;
                }
            }

            runStretch (stretches, NumChannels, length);

            for (int ch = 0; ch < NumChannels; ++ch)
            {
                auto& channel = *channels[ch];
                nonFinite[ch] = nonFinite[ch] || stretches[ch].sawNonFinite;
                for (std::size_t c = 0; c < Kr9Channel::numCombs; ++c)
                    closeWindow (channel.combBuffers[c], channel.combIndices[c], length);
                for (std::size_t p = 0; p < Kr9Channel::numAllpasses; ++p)
                    closeWindow (channel.allpassBuffers[p], channel.allpassIndices[p], length);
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
