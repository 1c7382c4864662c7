// Shared body of the stretch kernels; included once per instruction set inside
// its own namespace, after `Lanes` (eight 32-bit floats), `step` (samples per
// transpose: 4 or 8) and the operations add, sub, mul, broadcast, loadLanes,
// storeLanes, orBits, anyBits, beyondKnee (all bits set in the lanes past the
// knee or not a number), loadCombs and storeCombs (which adds the comb input,
// the same for every comb, to each comb's row of samples); and after it
// clipAfterRun.

// The all-passes and the mix for eight samples from `n`, given the comb sum
// of those samples times 0.2 and their levels. The mix is stored unclipped: nothing reads it
// back, and clipping a whole run afterwards keeps the clipper's long chain of
// operations out of the recurrence's way.
inline void allpassesAndMix (Kr9Stretch& s, Lanes w, Lanes level, int n) noexcept
{
    const Lanes half = broadcast (0.5f);
    for (int p = 0; p < 4; ++p)
    {
        float* line = s.lines[8 + p] + n;
        const Lanes b = loadLanes (line);
        storeLanes (line, add (mul (b, half), w));
        w = sub (b, w);
    }

    float* x = s.samples + n;
    const Lanes y = add (mul (w, level), loadLanes (x));
    storeLanes (x, y);
}

// Whether any mixed sample of the run is past the knee or not a number: a
// pass over the output after the run, which keeps the main loop's registers
// for the recurrence.
inline bool anyBeyondKnee (const float* samples, int numSamples) noexcept
{
    Lanes beyond = broadcast (0.0f);
    for (int n = 0; n < numSamples; n += 8)
        beyond = orBits (beyond, beyondKnee (loadLanes (samples + n)));
    return anyBits (beyond);
}

// Each kernel's clipping of a run with samples past the knee, defined after
// this body.
inline void clipAfterRun (Kr9Stretch& s, int numSamples) noexcept;

template <std::size_t NumChannels, bool ConstantControls>
void runStretch (Kr9Stretch* stretches, int numSamples) noexcept
{
    // With settled controls every sample has the same values: broadcast once.
    Lanes constantOneMinusDamping[NumChannels], constantDamping[NumChannels], constantFeedback[NumChannels];
    Lanes constantLevel[NumChannels];
    Lanes state[NumChannels];
    for (std::size_t ch = 0; ch < NumChannels; ++ch)
    {
        constantLevel[ch] = broadcast (stretches[ch].level[0]);
        constantOneMinusDamping[ch] = broadcast (stretches[ch].oneMinusDamping[0]);
        constantDamping[ch] = broadcast (stretches[ch].damping[0]);
        constantFeedback[ch] = broadcast (stretches[ch].feedback[0]);
        state[ch] = loadLanes (stretches[ch].filterStates);
    }

    const Lanes fifth = broadcast (0.2f);
    const Lanes halfGain = broadcast (0.5f);

    for (int n = 0; n < numSamples; n += 8)
    {
        std::uint32_t words[NumChannels];
        std::uint32_t anyWord = 0;
        for (std::size_t ch = 0; ch < NumChannels; ++ch)
        {
            words[ch] = stretches[ch].wraps[n / 8];
            anyWord |= words[ch];
        }
        if (anyWord != 0)
            for (std::size_t ch = 0; ch < NumChannels; ++ch)
                kr9MirrorLines (stretches[ch], words[ch]);

        float combSums[NumChannels][8];
        float combInput[NumChannels][8];
        for (std::size_t ch = 0; ch < NumChannels; ++ch)
            storeLanes (combInput[ch], mul (loadLanes (stretches[ch].samples + n), halfGain));

        for (int half = 0; half < 8; half += step)
        {
            const int first = n + half;
            Lanes delayed[NumChannels][step];

            for (std::size_t ch = 0; ch < NumChannels; ++ch)
            {
                const float* reads[8];
                for (int c = 0; c < 8; ++c)
                    reads[c] = stretches[ch].lines[c] + first;
                loadCombs (reads, delayed[ch], combSums[ch] + half);
            }

            // The channels' recurrences interleave so one hides the other's latency.
            for (int k = 0; k < step; ++k)
            {
                for (std::size_t ch = 0; ch < NumChannels; ++ch)
                {
                    const auto& s = stretches[ch];
                    const int i = first + k;
                    const Lanes oneMinusDamping = ConstantControls ? constantOneMinusDamping[ch] : broadcast (s.oneMinusDamping[i]);
                    const Lanes damping = ConstantControls ? constantDamping[ch] : broadcast (s.damping[i]);
                    const Lanes feedback = ConstantControls ? constantFeedback[ch] : broadcast (s.feedback[i]);
                    state[ch] = add (mul (delayed[ch][k], oneMinusDamping), mul (state[ch], damping));
                    delayed[ch][k] = mul (state[ch], feedback);
                }
            }

            for (std::size_t ch = 0; ch < NumChannels; ++ch)
            {
                float* writes[8];
                for (int c = 0; c < 8; ++c)
                    writes[c] = stretches[ch].lines[c] + first;
                storeCombs (delayed[ch], combInput[ch] + half, writes);
            }
        }

        for (std::size_t ch = 0; ch < NumChannels; ++ch)
            allpassesAndMix (stretches[ch], mul (loadLanes (combSums[ch]), fifth),
                             ConstantControls ? constantLevel[ch] : loadLanes (stretches[ch].level + n), n);

        if (anyWord != 0)
            for (std::size_t ch = 0; ch < NumChannels; ++ch)
                kr9WrapLines (stretches[ch], words[ch]);
    }

    for (std::size_t ch = 0; ch < NumChannels; ++ch)
    {
        storeLanes (stretches[ch].filterStates, state[ch]);
        if (anyBeyondKnee (stretches[ch].samples, numSamples))
            clipAfterRun (stretches[ch], numSamples);
    }
}

inline void dispatch (Kr9Stretch* stretches, int numChannels, int numSamples) noexcept
{
    const bool constant = stretches[0].constantControls && (numChannels == 1 || stretches[1].constantControls);
    if (numChannels == 2)
        constant ? runStretch<2, true> (stretches, numSamples) : runStretch<2, false> (stretches, numSamples);
    else
        constant ? runStretch<1, true> (stretches, numSamples) : runStretch<1, false> (stretches, numSamples);
}
