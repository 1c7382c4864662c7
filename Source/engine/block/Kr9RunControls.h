#pragma once

// Step: the smoothed controls for the samples of one run.
#include "Kr9ExactlyEqual.h"
#include "block/Kr9BlockAccess.h"

#include <algorithm>

namespace kr9block
{
// Controls still gliding towards their targets take a value per sample,
// computed this many samples at a time.
constexpr int glidingRun = 256;

struct Targets
{
    float decay, tone, level;
};

// Per-sample values the kernel reads for one run.
struct RunControls
{
    float oneMinusDamping[glidingRun];
    float damping[glidingRun];
    float feedback[glidingRun];
    float level[glidingRun];
};

// Once the smoothers have reached the point where a step no longer moves
// them, every later step gives the same values: for the rest of the block.
inline bool isSettled (Kr9Channel& ch, const Targets& t, float a) noexcept
{
    const float decay = Kr9BlockAccess::smoothedDecay (ch);
    const float tone = Kr9BlockAccess::smoothedTone (ch);
    const float level = Kr9BlockAccess::smoothedLevel (ch);
    return kr9ExactlyEqual ((t.decay - decay) * a + decay, decay)
        && kr9ExactlyEqual ((t.tone - tone) * a + tone, tone)
        && kr9ExactlyEqual ((t.level - level) * a + level, level);
}

inline void storeControls (Kr9Channel& ch, RunControls& c, int i) noexcept
{
    c.feedback[i] = Kr9BlockAccess::smoothedDecay (ch) * 0.27f + 0.7f;
    c.damping[i] = (1.0f - Kr9BlockAccess::smoothedTone (ch)) * 0.85f + 0.05f;
    c.oneMinusDamping[i] = 1.0f - c.damping[i];
    c.level[i] = Kr9BlockAccess::smoothedLevel (ch);
}

// Steps the smoothers once per sample and keeps each sample's values.
inline void glideControls (Kr9Channel& ch, RunControls& c, int n, const Targets& t, float a) noexcept
{
    float& decay = Kr9BlockAccess::smoothedDecay (ch);
    float& tone = Kr9BlockAccess::smoothedTone (ch);
    float& level = Kr9BlockAccess::smoothedLevel (ch);
    for (int i = 0; i < n; ++i)
    {
        decay = (t.decay - decay) * a + decay;
        tone = (t.tone - tone) * a + tone;
        level = (t.level - level) * a + level;
        storeControls (ch, c, i);
    }
}

// The controls for the next n samples: per sample while gliding; only the
// first entry when settled, or all n entries the same when the kernel needs
// them per sample anyway (a pair whose other channel still glides).
inline void storeRunControls (Kr9Channel& ch, RunControls& c, int n, bool settled, bool perSample,
                              const Targets& t, float a) noexcept
{
    if (! settled)
    {
        glideControls (ch, c, n, t, a);
        return;
    }

    storeControls (ch, c, 0);
    if (perSample)
    {
        std::fill_n (c.feedback + 1, n - 1, c.feedback[0]);
        std::fill_n (c.damping + 1, n - 1, c.damping[0]);
        std::fill_n (c.oneMinusDamping + 1, n - 1, c.oneMinusDamping[0]);
        std::fill_n (c.level + 1, n - 1, c.level[0]);
    }
}
} // namespace kr9block
