// Block processing for Kr9Channel: identical results to one process() call
// per sample, computed along time in groups of eight samples. No delay line is
// shorter than two groups, so a group may read all its delayed samples before
// writing any; only the comb filters' one-pole recurrence stays serial, with
// one comb per lane. A block is a series of runs: each plans its length,
// prepares the controls and lines, runs the kernel and steps the positions on.
#include "Kr9Channel.h"
#include "block/Kr9BlockAccess.h"
#include "block/Kr9KernelChoice.h"
#include "block/Kr9RunControls.h"
#include "block/Kr9RunLines.h"
#include "block/Kr9SilentBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kr9block
{
namespace
{
// What one channel's runs keep between them, on the stack.
struct Scratch
{
    RunControls controls;
    WrapWords wraps;
};

template <std::size_t N>
struct RunPlan
{
    int length;
    bool settled[N];
    bool allSettled;
};

// Prepares a channel that was never prepared, and each one's smoothing step.
template <std::size_t N>
void prepareChannels (Kr9Channel* const* channels, float sampleRate, float* coefficient) noexcept
{
    for (std::size_t ch = 0; ch < N; ++ch)
    {
        if (! channels[ch]->isPrepared())
            channels[ch]->prepare (sampleRate, 0);
        coefficient[ch] = Kr9BlockAccess::smoothingCoefficient (*channels[ch], sampleRate);
    }
}

// The next run, while at least a group's samples remain: the whole rest of
// the block in groups while every channel's controls are settled, a shorter
// stretch while any still glides.
template <std::size_t N>
RunPlan<N> planRun (Kr9Channel* const* channels, const Targets& targets, const float* coefficient, int remaining) noexcept
{
    RunPlan<N> plan {};
    plan.allSettled = true;
    for (std::size_t ch = 0; ch < N; ++ch)
    {
        plan.settled[ch] = isSettled (*channels[ch], targets, coefficient[ch]);
        plan.allSettled = plan.allSettled && plan.settled[ch];
    }

    const int length = std::min (remaining, plan.allSettled ? settledRun : glidingRun);
    plan.length = length - length % groupSize;
    return plan;
}

// Fills in one channel's part of the kernel's work for the planned run.
template <std::size_t N>
void setUpStretch (Kr9Channel& channel, Scratch& scratch, Kr9Stretch& stretch, const RunPlan<N>& plan,
                   std::size_t ch, const Targets& targets, float coefficient, float* samples) noexcept
{
    // The kernels take a pair as settled only when both channels are;
    // otherwise a settled one needs its values at every sample.
    auto& c = scratch.controls;
    storeRunControls (channel, c, plan.length, plan.settled[ch], ! plan.allSettled, targets, coefficient);

    openLines (channel, stretch, scratch.wraps, plan.length);
    stretch.filterStates = Kr9BlockAccess::filterStates (channel);
    stretch.oneMinusDamping = c.oneMinusDamping;
    stretch.damping = c.damping;
    stretch.feedback = c.feedback;
    stretch.level = c.level;
    stretch.samples = samples;
    stretch.constantControls = plan.allSettled;
    stretch.sawNonFinite = false;
}

// Fewer than a group's samples left: one at a time.
template <std::size_t N>
void finishOneByOne (Kr9Channel* const* channels, float* const* samples, int from, int numSamples,
                     const Targets& t, const float* coefficient, bool* nonFinite) noexcept
{
    for (int i = from; i < numSamples; ++i)
    {
        for (std::size_t ch = 0; ch < N; ++ch)
        {
            float& x = samples[ch][i];
            nonFinite[ch] = nonFinite[ch] || ! std::isfinite (x);
            x = Kr9BlockAccess::processSample (*channels[ch], x, t.decay, t.tone, t.level, coefficient[ch]);
            nonFinite[ch] = nonFinite[ch] || ! std::isfinite (x);
        }
    }

    const int count = numSamples - from;
    if (count > 0)
        for (std::size_t ch = 0; ch < N; ++ch)
            Kr9BlockAccess::noteWrites (*channels[ch], ! lastWritesWereZero (*channels[ch], count), count);
}

template <std::size_t N>
void processChannels (Kr9Channel* const* channels, float* const* samples, int numSamples,
                      const Targets& targets, float sampleRate) noexcept
{
    if (numSamples <= 0)
        return;

    float coefficient[N];
    prepareChannels<N> (channels, sampleRate, coefficient);
    const auto kernel = kr9ActiveKernel();
    if (skipSilentBlock<N> (channels, samples, numSamples, targets, coefficient, kernel))
        return;

    bool nonFinite[N] {};
    Scratch scratch[N];
    int done = 0;

    while (numSamples - done >= groupSize)
    {
        const auto plan = planRun<N> (channels, targets, coefficient, numSamples - done);

        Kr9Stretch stretches[N];
        bool silentInput[N];
        for (std::size_t ch = 0; ch < N; ++ch)
            silentInput[ch] = isSilent (samples[ch] + done, plan.length);
        for (std::size_t ch = 0; ch < N; ++ch)
            setUpStretch<N> (*channels[ch], scratch[ch], stretches[ch], plan, ch, targets, coefficient[ch], samples[ch] + done);

        kernel.runStretch (stretches, (int) N, plan.length);

        for (std::size_t ch = 0; ch < N; ++ch)
        {
            nonFinite[ch] = nonFinite[ch] || stretches[ch].sawNonFinite;
            // Whether the lines took only +0: known without a look while sound comes in.
            const bool wroteOnlyZeros = silentInput[ch] && runWroteOnlyZeros (*channels[ch], plan.length, kernel);
            Kr9BlockAccess::noteWrites (*channels[ch], ! wroteOnlyZeros, plan.length);
            stepPositions (*channels[ch], plan.length);
        }
        done += plan.length;
    }

    finishOneByOne<N> (channels, samples, done, numSamples, targets, coefficient, nonFinite);

    // A non-finite sample would stay in the lines for good: silence the
    // channel so that finite input brings it back from the next block on.
    for (std::size_t ch = 0; ch < N; ++ch)
        if (nonFinite[ch])
            channels[ch]->reset();
}
} // namespace
} // namespace kr9block

void Kr9Channel::processBlock (float* samples, int numSamples, float decay, float tone, float level, float sampleRate)
{
    Kr9Channel* channels[] = { this };
    float* buffers[] = { samples };
    kr9block::processChannels<1> (channels, buffers, numSamples, { decay, tone, level }, sampleRate);
}

void Kr9Channel::processPair (Kr9Channel& left, float* leftSamples, Kr9Channel& right, float* rightSamples,
                              int numSamples, float decay, float tone, float level, float sampleRate)
{
    Kr9Channel* channels[] = { &left, &right };
    float* buffers[] = { leftSamples, rightSamples };
    kr9block::processChannels<2> (channels, buffers, numSamples, { decay, tone, level }, sampleRate);
}
