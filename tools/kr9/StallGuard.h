#pragma once

#include "Errors.h"

#include <juce_core/juce_core.h>

namespace kr9cli
{
// Counts the calls in a row that moved nothing: a reader or decoder that keeps
// making them is stuck, so the run ends with an error instead of spinning.
class StallGuard
{
public:
    explicit StallGuard (juce::String shownName) : name (std::move (shownName)) {}

    void step (bool madeProgress)
    {
        if (madeProgress)
            stalls = 0;
        else if (++stalls >= limit)
            throw Failure ((name + ": reading makes no progress; the file is damaged").toStdString());
    }

private:
    // Far more than any honest reader needs to get past the end of a chunk.
    static constexpr int limit = 64;
    juce::String name;
    int stalls = 0;
};

// Decoders hand out audio in blocks of their own size; inputs keep the
// undelivered rest of the last one here.
struct PendingFrames
{
    juce::AudioBuffer<float> frames;
    int used = 0, size = 0;

    int available() const noexcept { return size - used; }

    // Copies up to `wanted` frames into `block` at `offset`; returns how many.
    int moveTo (juce::AudioBuffer<float>& block, int offset, int wanted)
    {
        const int count = juce::jmin (wanted, available());

        for (int ch = 0; ch < frames.getNumChannels(); ++ch)
            block.copyFrom (ch, offset, frames, ch, used, count);

        used += count;
        return count;
    }
};
} // namespace kr9cli
