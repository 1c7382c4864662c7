/*
 * Runs the processor and its channel class next to the literal model on the same generated signals
 * and compares the outputs bit for bit. The tests enter at different depths: sample by sample on a
 * channel, block by block through processBlock and processPair, and whole stereo buffers through
 * the processor. Both sides carry state from call to call, so each pair is prepared alike and then
 * given the same samples and controls in the same order. Tests of the block code run their body
 * through forEachKernel, which selects each available vector kernel in turn; the sample-by-sample
 * test runs once. Audio is processed in place, so expected data is copied before the call.
 */
#include "FlushSubnormals.h"
#include "Kr9ExactlyEqual.h"
#include "LiteralModel.h"
#include "PluginProcessor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// All are whole numbers, so the tests can cast them to integers for use in signal and random seeds
// without two rates falling together.
const double rates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

// Stricter than == in one way and looser in another: 0.0 and -0.0 count as different, while two
// NaNs with the same bits count as equal.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

struct Controls
{
    // The order matters: the braced lists in the tests and in randomControls fill these by
    // position.
    float decay, tone, level;
};

// Filters a fixed list by what can run here, and the list's order is the order in which
// forEachKernel visits the kernels. A kernel added to the enum has to be added here as well, or
// none of the tests that use forEachKernel will select it.
std::vector<Kr9Channel::Kernel> availableKernels()
{
    std::vector<Kr9Channel::Kernel> kernels;
    for (const auto kernel : { Kr9Channel::Kernel::sse2, Kr9Channel::Kernel::avx, Kr9Channel::Kernel::avx512, Kr9Channel::Kernel::neon })
        if (Kr9Channel::kernelAvailable (kernel))
            kernels.push_back (kernel);
    return kernels;
}

const char* nameOf (Kr9Channel::Kernel kernel)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a kernel missing here; the return after the switch covers values outside the listed
    // ones.
    switch (kernel)
    {
        case Kr9Channel::Kernel::sse2: return "sse2";
        case Kr9Channel::Kernel::avx: return "avx";
        case Kr9Channel::Kernel::avx512: return "avx512";
        case Kr9Channel::Kernel::neon: return "neon";
    }
    return "?";
}

// Runs a test body once per vector kernel this CPU offers, then restores the choice.
template <typename Body>
void forEachKernel (Body&& body)
{
    // The selection is made through static calls and so outlives the channels of one test. A
    // failed ASSERT inside the body returns from the body alone, so the loop still goes on to the
    // next kernel and the restore at the end is still reached.
    const auto original = Kr9Channel::activeKernel();
    for (const auto kernel : availableKernels())
    {
        Kr9Channel::selectKernel (kernel);
        // Lives until the end of this pass, so a failure reported anywhere in the body also names
        // the kernel it happened with.
        SCOPED_TRACE (nameOf (kernel));
        body();
    }
    Kr9Channel::selectKernel (original);
}

Controls randomControls (TestRandom& random)
{
    // Mix of extremes and arbitrary values on the parameters' 0.001 grid.
    auto pick = [&random]
    {
        // Two of the five outcomes are the exact end points, which a plain draw from the grid
        // would hit about once in a thousand times each.
        const auto r = random.next() % 5;
        if (r == 0) return 0.0f;
        if (r == 1) return 1.0f;
        // The remainder runs from 0 to 1000, so both ends can come up here too; a draw of 731, for
        // example, gives about 0.731.
        return (float) (random.next() % 1001) * 0.001f;
    };
    // Braced initialisers are evaluated from left to right, so the draws go to decay, tone and
    // level in that order and a seed gives the same controls on every run.
    return { pick(), pick(), pick() };
}
} // namespace

TEST (GoldenModelTest, ChannelMatchesTheLiteralModelBitForBit)
{
    for (const double rate : rates)
    {
        for (int index = 0; index < 2; ++index)
        {
            // Fresh objects for each rate and index, so a failure depends on this one combination
            // and not on what ran before it.
            Kr9Channel channel;
            literal::Channel model;
            channel.prepare (rate, index);
            model.prepare (rate, index);

            // The fixed 4000 samples keep the low rates from getting too short a run: 8000 Hz
            // gives 6000 samples, 192000 Hz gives 52000. The index goes into the seed so that the
            // two channel variants hear different signals.
            const auto input = testSignal ((int) (rate * 0.25) + 4000, (std::uint32_t) rate + (std::uint32_t) index);
            TestRandom random ((std::uint32_t) index + 7u);
            Controls controls { 0.5f, 0.6f, 0.5f };

            for (size_t n = 0; n < input.size(); ++n)
            {
                // Controls jump at irregular points, as they would between host blocks.
                if (random.next() % 700 == 0)
                    controls = randomControls (random);

                // Each process call advances its object's state, so both must be called exactly
                // once per sample. The first mismatch ends the test, as later samples would build
                // on states that already differ.
                const float expected = model.process (input[n], controls.decay, controls.tone, controls.level, (float) rate);
                const float actual = channel.process (input[n], controls.decay, controls.tone, controls.level, (float) rate);
                ASSERT_TRUE (sameBits (actual, expected)) << "rate " << rate << " index " << index << " sample " << n
                                                          << ": " << actual << " vs " << expected;
            }
        }
    }
}

TEST (GoldenModelTest, ProcessBlockMatchesTheLiteralModelOverRatesBlocksAndBypass)
{
    // Zero is not used as it stands: it selects the mix of empty and 61-sample blocks made in the
    // loop below.
    const int blockSizes[] = { 0, 1, 7, 512, 4096 };

    forEachKernel ([&] {
    for (const double rate : rates)
    {
        for (const int blockSize : blockSizes)
        {
            Kr9Processor processor;
            literal::Processor model;
            processor.prepareToPlay (rate, juce::jmax (1, blockSize));
            model.prepare (rate);

            auto& decay = *processor.parameters.getParameter ("decay");
            auto& tone = *processor.parameters.getParameter ("tone");
            auto& level = *processor.parameters.getParameter ("level");
            auto& bypass = *processor.parameters.getParameter ("bypass");

            // At 8000 Hz this gives 10600 samples, which is 21 blocks of 512 but only 3 of 4096,
            // so the number of control changes and bypass switches in a run depends on the block
            // size.
            const int totalSamples = (int) (rate * 0.2) + 9000;
            const auto left = testSignal (totalSamples, 11u + (std::uint32_t) blockSize);
            const auto right = testSignal (totalSamples, 29u + (std::uint32_t) rate);
            TestRandom random ((std::uint32_t) blockSize * 31u + (std::uint32_t) rate);

            int position = 0;
            for (int blockNumber = 0; position < totalSamples; ++blockNumber)
            {
                // Zero-length blocks alternate with short ones so the run still moves on.
                const int size = juce::jmin (totalSamples - position, blockSize == 0 ? (blockNumber % 2 == 0 ? 0 : 61) : blockSize);

                if (random.next() % 3 == 0)
                {
                    // These go in as normalised host values from 0 to 1. What the model receives
                    // is read back from the parameters further down, so any mapping or rounding on
                    // the way affects both sides equally.
                    const auto c = randomControls (random);
                    decay.setValueNotifyingHost (c.decay);
                    tone.setValueNotifyingHost (c.tone);
                    level.setValueNotifyingHost (c.level);
                }
                // Runs of bypassed blocks, including ones that begin and end on empty blocks.
                bypass.setValueNotifyingHost (((blockNumber / 5) % 4 == 3) ? 1.0f : 0.0f);

                juce::AudioBuffer<float> buffer (2, size);
                std::vector<std::vector<float>> expected (2);
                for (int ch = 0; ch < 2; ++ch)
                {
                    // Left and right come from differently seeded signals, so a mix-up of the
                    // channels would show as a mismatch.
                    const auto& source = ch == 0 ? left : right;
                    expected[(size_t) ch].assign (source.begin() + position, source.begin() + position + size);
                    buffer.copyFrom (ch, 0, source.data() + position, size);
                }

                // Called for bypassed and empty blocks as well, with the bypass value passed
                // along, so that the model's state sees the same sequence of blocks as the
                // processor's.
                model.processBlock (expected,
                                    processor.parameters.getRawParameterValue ("decay")->load(),
                                    processor.parameters.getRawParameterValue ("tone")->load(),
                                    processor.parameters.getRawParameterValue ("level")->load(),
                                    processor.parameters.getRawParameterValue ("bypass")->load());
                juce::MidiBuffer midi;
                processor.processBlock (buffer, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int n = 0; n < size; ++n)
                        ASSERT_TRUE (sameBits (buffer.getSample (ch, n), expected[(size_t) ch][(size_t) n]))
                            << "rate " << rate << " block " << blockSize << " channel " << ch << " sample " << position + n;

                position += size;
            }
        }
    }
    });
}

TEST (GoldenModelTest, BlockMethodsMatchTheLiteralModel)
{
    // Lines at the 16-sample floor (0.5 and 1 kHz; at 0.5 kHz comb lines too
    // short for a pair's groups to overlap), blocks longer than the shortest
    // line, odd lengths, and control jumps between blocks.
    const double blockRates[] = { 500.0, 1000.0, 3000.0, 44100.0, 192000.0 };

    forEachKernel ([&] {
        for (const double rate : blockRates)
        {
            // The lone channel uses index 1 and the pair uses 0 and 1, each with a model of its
            // own, so the single and the paired path are checked separately on one input.
            Kr9Channel single, left, right;
            literal::Channel modelSingle, modelLeft, modelRight;
            single.prepare (rate, 1);
            modelSingle.prepare (rate, 1);
            left.prepare (rate, 0);
            modelLeft.prepare (rate, 0);
            right.prepare (rate, 1);
            modelRight.prepare (rate, 1);

            TestRandom random ((std::uint32_t) rate);
            const auto input = testSignal ((int) rate + 20000, 5);
            Controls controls { 0.5f, 0.6f, 0.5f };

            for (size_t position = 0; position < input.size();)
            {
                // Gives 1 to 3000 samples, cut to what is left at the end. It is at least 1, so
                // the loop always moves forward.
                const size_t size = std::min<size_t> (input.size() - position, 1 + random.next() % 3000);
                if (random.next() % 2 == 0)
                    controls = randomControls (random);

                std::vector<float> a (input.begin() + (long) position, input.begin() + (long) (position + size));
                std::vector<float> l (a), r (a), expectedA (a), expectedL (a), expectedR (a);
                for (auto& v : r)
                    v = -v * 0.7f;
                // Taken again because r was inverted and scaled after the copies were made; the
                // model must start from the same changed input. Having a right side that differs
                // from the left also exposes swapped channels.
                expectedR = r;

                single.processBlock (a.data(), (int) size, controls.decay, controls.tone, controls.level, (float) rate);
                Kr9Channel::processPair (left, l.data(), right, r.data(), (int) size, controls.decay, controls.tone, controls.level, (float) rate);
                // The models go through the block one sample at a time with the block's controls
                // held constant, which is what the block calls above must reproduce.
                for (size_t n = 0; n < size; ++n)
                {
                    expectedA[n] = modelSingle.process (expectedA[n], controls.decay, controls.tone, controls.level, (float) rate);
                    expectedL[n] = modelLeft.process (expectedL[n], controls.decay, controls.tone, controls.level, (float) rate);
                    expectedR[n] = modelRight.process (expectedR[n], controls.decay, controls.tone, controls.level, (float) rate);
                }

                for (size_t n = 0; n < size; ++n)
                {
                    ASSERT_TRUE (sameBits (a[n], expectedA[n])) << "single, rate " << rate << " sample " << position + n;
                    ASSERT_TRUE (sameBits (l[n], expectedL[n])) << "left, rate " << rate << " sample " << position + n;
                    ASSERT_TRUE (sameBits (r[n], expectedR[n])) << "right, rate " << rate << " sample " << position + n;
                }
                position += size;
            }
        }
    });
}

TEST (GoldenModelTest, LongSilentTailMatchesWithDenormalsFlushed)
{
    // Decay 0 and a dark tone shrink the network into the subnormal range
    // within seconds; the block path must flush exactly as the model does.
    forEachKernel ([&] {
        Kr9Processor processor;
        literal::Processor model;
        processor.prepareToPlay (44100.0, 512);
        model.prepare (44100.0);
        // Only decay and tone are set. Level and bypass keep their defaults, so the 0.5 and 0.0
        // given to the model below have to agree with those defaults.
        processor.parameters.getParameter ("decay")->setValueNotifyingHost (0.0f);
        processor.parameters.getParameter ("tone")->setValueNotifyingHost (0.0f);
        const auto noise = testSignal (512, 9);

        // Integer arithmetic: 529200 / 512 gives 1033 whole blocks, just under twelve seconds, of
        // which only the first carries sound.
        for (int block = 0; block < 44100 * 12 / 512; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            // A newly made AudioBuffer does not zero its samples, so the silence has to be
            // written.
            buffer.clear();
            std::vector<std::vector<float>> expected (2, std::vector<float> (512, 0.0f));
            if (block == 0)
                for (int ch = 0; ch < 2; ++ch)
                {
                    buffer.copyFrom (ch, 0, noise.data(), 512);
                    expected[(size_t) ch] = noise;
                }

            model.processBlock (expected, 0.0f, 0.0f, 0.5f, 0.0f);
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < 512; ++n)
                    ASSERT_TRUE (sameBits (buffer.getSample (ch, n), expected[(size_t) ch][(size_t) n]))
                        << "block " << block << " channel " << ch << " sample " << n;
        }
    });
}

TEST (GoldenModelTest, SettledControlsOverLongStereoRuns)
{
    // Controls that stay put long enough for the smoothers to settle take
    // the steady-state paths; loud bursts reach the clipper on the way.
    const Controls settings[] = { { 0.5f, 0.6f, 0.5f }, { 1.0f, 1.0f, 1.0f }, { 0.0f, 0.0f, 0.25f }, { 0.731f, 0.2f, 0.9f } };

    forEachKernel ([&] {
        Kr9Channel left, right;
        literal::Channel modelLeft, modelRight;
        left.prepare (48000.0, 0);
        right.prepare (48000.0, 1);
        modelLeft.prepare (48000.0, 0);
        modelRight.prepare (48000.0, 1);
        const auto input = testSignal (48000, 13);

        // The channels are not prepared again between settings, so each second starts with a glide
        // from the previous controls and with the earlier sound still in the network.
        for (const auto& c : settings)
        {
            // The right channel plays the input backwards, which gives it different samples
            // without a second signal.
            std::vector<float> l (input), r (input.rbegin(), input.rend());
            std::vector<float> expectedL (l), expectedR (r);
            for (size_t position = 0; position < input.size(); position += 512)
            {
                // 48000 samples make 93 full blocks and a last one of 384.
                const int size = (int) std::min<size_t> (512, input.size() - position);
                Kr9Channel::processPair (left, l.data() + position, right, r.data() + position, size, c.decay, c.tone, c.level, 48000.0f);
            }
            for (size_t n = 0; n < input.size(); ++n)
            {
                expectedL[n] = modelLeft.process (expectedL[n], c.decay, c.tone, c.level, 48000.0f);
                expectedR[n] = modelRight.process (expectedR[n], c.decay, c.tone, c.level, 48000.0f);
            }
            for (size_t n = 0; n < input.size(); ++n)
            {
                ASSERT_TRUE (sameBits (l[n], expectedL[n])) << "left, decay " << c.decay << " sample " << n;
                ASSERT_TRUE (sameBits (r[n], expectedR[n])) << "right, decay " << c.decay << " sample " << n;
            }
        }
    });
}

TEST (GoldenModelTest, PairWhoseChannelsSmoothDifferently)
{
    // One channel long settled, the other freshly prepared and still gliding
    // (as after a stretch of mono processing): each must still match its model.
    forEachKernel ([&] {
        Kr9Channel left, right;
        literal::Channel modelLeft, modelRight;
        left.prepare (44100.0, 0);
        modelLeft.prepare (44100.0, 0);
        const auto input = testSignal (44100, 21);
        std::vector<float> warmUp (input), expectedWarmUp (input);
        // The whole second goes in as a single block. The model must take the same warm-up, or it
        // would enter the stereo part with a different state.
        left.processBlock (warmUp.data(), (int) warmUp.size(), 0.9f, 0.3f, 0.7f, 44100.0f);
        for (auto& x : expectedWarmUp)
            x = modelLeft.process (x, 0.9f, 0.3f, 0.7f, 44100.0f);

        // Prepared only now, after the left channel's warm-up, so its smoothers start fresh while
        // the left ones have already had a second at these same controls.
        right.prepare (44100.0, 1);
        modelRight.prepare (44100.0, 1);
        std::vector<float> l (input), r (input), expectedL (input), expectedR (input);
        for (size_t position = 0; position < input.size(); position += 1000)
        {
            const int size = (int) std::min<size_t> (1000, input.size() - position);
            Kr9Channel::processPair (left, l.data() + position, right, r.data() + position, size, 0.9f, 0.3f, 0.7f, 44100.0f);
        }
        for (size_t n = 0; n < input.size(); ++n)
        {
            expectedL[n] = modelLeft.process (expectedL[n], 0.9f, 0.3f, 0.7f, 44100.0f);
            expectedR[n] = modelRight.process (expectedR[n], 0.9f, 0.3f, 0.7f, 44100.0f);
        }
        for (size_t n = 0; n < input.size(); ++n)
        {
            ASSERT_TRUE (sameBits (l[n], expectedL[n])) << "left sample " << n;
            ASSERT_TRUE (sameBits (r[n], expectedR[n])) << "right sample " << n;
        }
    });
}

TEST (GoldenModelTest, IdleStretchesThenSoundMatchTheLiteralModel)
{
    // Hot input into the clipper, then silence until the network holds only
    // zeros (taken as idle), idle blocks with -0.0 samples and controls still
    // gliding, then sound again; blocks of odd sizes leave samples to the
    // one-by-one path. Every sample must match the model, and the stretch of
    // silence must really reach the idle state.
    struct Phase
    {
        const char* name;
        // At the 48 kHz used here one unit is 480 samples, so 50 means 24000 samples and 1200
        // means 576000, or twelve seconds.
        int seconds100; // hundredths of a second
        float gain;     // of the test signal; 0 for silence
        // Has an effect only in a phase whose gain is 0.
        bool negativeZeros;
        Controls controls;
        int blockSize;
    };
    // Order matters, since all phases run on the same channels: the tail can only die after the
    // hot input, and the controls change once it has had twelve seconds to do so.
    const Phase phases[] = {
        { "hot", 50, 1.6f, false, { 0.0f, 0.0f, 0.9f }, 512 },
        { "dying tail", 1200, 0.0f, false, { 0.0f, 0.0f, 0.9f }, 512 },
        { "idle, -0 and gliding", 100, 0.0f, true, { 0.9f, 0.8f, 0.3f }, 37 },
        { "idle, odd blocks", 50, 0.0f, false, { 0.9f, 0.8f, 0.3f }, 61 },
        { "sound again", 50, 1.0f, false, { 0.9f, 0.8f, 0.3f }, 64 },
    };

    forEachKernel ([&] {
        // Needed because this test calls the channels directly and not through the processor. It
        // is declared first so that it covers the model and the channels alike for the whole body.
        const literal::FlushSubnormals flush; // as the processor does

        Kr9Channel left, right;
        literal::Channel modelLeft, modelRight;
        left.prepare (48000.0, 0);
        right.prepare (48000.0, 1);
        modelLeft.prepare (48000.0, 0);
        modelRight.prepare (48000.0, 1);
        bool reachedIdle = false;

        for (const auto& phase : phases)
        {
            SCOPED_TRACE (phase.name);
            const int length = 480 * phase.seconds100;
            auto l = testSignal (length, 3), r = testSignal (length, 4);
            for (int n = 0; n < length; ++n)
            {
                const float silence = phase.negativeZeros && n % 3 == 0 ? -0.0f : 0.0f;
                // Silence is written in rather than made by multiplying with 0, which would turn
                // negative samples into -0.0. The comparison sees the sign of a zero, so the
                // input's zeros must be the intended ones.
                l[(size_t) n] = kr9ExactlyEqual (phase.gain, 0.0f) ? silence : l[(size_t) n] * phase.gain;
                r[(size_t) n] = kr9ExactlyEqual (phase.gain, 0.0f) ? silence : r[(size_t) n] * phase.gain;
            }
            auto expectedL = l, expectedR = r;
            const auto& c = phase.controls;
            for (int n = 0; n < length; ++n)
            {
                expectedL[(size_t) n] = modelLeft.process (expectedL[(size_t) n], c.decay, c.tone, c.level, 48000.0f);
                expectedR[(size_t) n] = modelRight.process (expectedR[(size_t) n], c.decay, c.tone, c.level, 48000.0f);
            }
            for (int n = 0; n < length; n += phase.blockSize)
            {
                // Most lengths do not divide evenly: 48000 samples in blocks of 37 end with a
                // block of 11, and 24000 in blocks of 61 end with one of 27.
                const int size = std::min (phase.blockSize, length - n);
                Kr9Channel::processPair (left, l.data() + n, right, r.data() + n, size, c.decay, c.tone, c.level, 48000.0f);
                // Asked after every block and kept once true, but both channels must be all zeros
                // at the same moment. Matching samples alone would not prove this, as the ordinary
                // path could give the same output.
                reachedIdle = reachedIdle || (left.holdsOnlyZeros() && right.holdsOnlyZeros());
            }
            for (int n = 0; n < length; ++n)
            {
                ASSERT_TRUE (sameBits (l[(size_t) n], expectedL[(size_t) n])) << "left sample " << n;
                ASSERT_TRUE (sameBits (r[(size_t) n], expectedR[(size_t) n])) << "right sample " << n;
            }
        }
        EXPECT_TRUE (reachedIdle);
    });
}
