// Shared body of the comb kernels; included once per instruction set inside
// its own namespace, with `Lanes` (eight 32-bit floats) and its operations
// defined first: add, mul, broadcast, loadCombs, storeCombs and `step`.

template <int NumChannels, bool ConstantControls>
void runCombs (Kr9CombBlock* blocks, int numSamples) noexcept
{
    // With settled controls the per-sample values are all the same, so they
    // are broadcast once instead of once per sample.
    Lanes constantOneMinusDamping[NumChannels], constantDamping[NumChannels], constantFeedback[NumChannels];
    for (int ch = 0; ch < NumChannels; ++ch)
    {
        constantOneMinusDamping[ch] = broadcast (blocks[ch].oneMinusDamping[0]);
        constantDamping[ch] = broadcast (blocks[ch].damping[0]);
        constantFeedback[ch] = broadcast (blocks[ch].feedback[0]);
    }

    Lanes state[NumChannels];
    for (int ch = 0; ch < NumChannels; ++ch)
        state[ch] = loadLanes (blocks[ch].filterStates);

    for (int n = 0; n < numSamples; n += step)
    {
        Lanes delayed[NumChannels][step];

        for (int ch = 0; ch < NumChannels; ++ch)
        {
            const float* reads[8];
            for (int c = 0; c < 8; ++c)
                reads[c] = blocks[ch].lines[c] + n;
            loadCombs (reads, delayed[ch], blocks[ch].sum + n);
        }

        // The channels' recurrences interleave so one hides the other's latency.
        for (int k = 0; k < step; ++k)
        {
            for (int ch = 0; ch < NumChannels; ++ch)
            {
                const auto& b = blocks[ch];
                const int i = n + k;
                const Lanes oneMinusDamping = ConstantControls ? constantOneMinusDamping[ch] : broadcast (b.oneMinusDamping[i]);
                const Lanes damping = ConstantControls ? constantDamping[ch] : broadcast (b.damping[i]);
                const Lanes feedback = ConstantControls ? constantFeedback[ch] : broadcast (b.feedback[i]);
                state[ch] = add (mul (delayed[ch][k], oneMinusDamping), mul (state[ch], damping));
                delayed[ch][k] = add (mul (state[ch], feedback), broadcast (b.combInput[i]));
            }
        }

        for (int ch = 0; ch < NumChannels; ++ch)
        {
            float* writes[8];
            for (int c = 0; c < 8; ++c)
                writes[c] = blocks[ch].lines[c] + n;
            storeCombs (delayed[ch], writes);
        }
    }

    for (int ch = 0; ch < NumChannels; ++ch)
        storeLanes (blocks[ch].filterStates, state[ch]);
}

inline void dispatch (Kr9CombBlock* blocks, int numChannels, int numSamples) noexcept
{
    const bool constant = blocks[0].constantControls && (numChannels == 1 || blocks[1].constantControls);
    if (numChannels == 2)
        constant ? runCombs<2, true> (blocks, numSamples) : runCombs<2, false> (blocks, numSamples);
    else
        constant ? runCombs<1, true> (blocks, numSamples) : runCombs<1, false> (blocks, numSamples);
}

// numSamples is a multiple of 8, so whole registers cover it.
inline void runTail (const Kr9TailBlock& block, int numSamples) noexcept
{
    const Lanes half = broadcast (0.5f);
    float* w = block.w;
    for (int p = 0; p < 4; ++p)
    {
        float* line = block.allpassLines[p];
        for (int i = 0; i < numSamples; i += lanesPerRegister)
        {
            const Lanes b = loadLanes (line + i);
            const Lanes in = loadLanes (w + i);
            storeLanes (line + i, add (mul (b, half), in));
            storeLanes (w + i, sub (b, in));
        }
    }

    float* x = block.x;
    for (int i = 0; i < numSamples; i += lanesPerRegister)
    {
        const Lanes y = add (mul (loadLanes (w + i), loadLanes (block.level + i)), loadLanes (x + i));
        storeLanes (x + i, y);

        // Past the knee, or not a number: the exact clipper, one sample at a time.
        if (! allWithinKnee (y))
            for (int k = i; k < i + lanesPerRegister; ++k)
                x[k] = kr9SoftClip (x[k]);
    }
}
