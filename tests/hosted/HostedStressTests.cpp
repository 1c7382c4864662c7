// The bundle as a DAW drives it at its roughest: instances that come and go,
// rates changed without a release, odd and oversized blocks, layouts switched
// between activations, and automation of every parameter (the host's bypass
// included) between short sub-blocks.

#include "HostedFixture.h"
#include "PluginControls.h"

#include <cmath>
#include <vector>

namespace
{
struct OutputCheck
{
    int nonFinite = 0;
    int subnormal = 0;
    int outsideUnit = 0;

    void check (const juce::AudioBuffer<float>& buffer, bool mayExceedUnit)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float s = buffer.getSample (ch, i);
                nonFinite += std::isfinite (s) ? 0 : 1;
                subnormal += std::fpclassify (s) == FP_SUBNORMAL ? 1 : 0;
                outsideUnit += (! mayExceedUnit && std::abs (s) > 1.0f) ? 1 : 0;
            }
    }
};

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float gain)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * gain);
}
} // namespace

TEST (HostedStress, InstancesComeAndGoSomeNeverPrepared)
{
    std::vector<std::unique_ptr<kr9host::LoadedPlugin>> instances;
    for (int i = 0; i < 12; ++i)
    {
        instances.push_back (kr9test::loadBuiltBundle());
        ASSERT_NE (instances.back(), nullptr);
        auto& plugin = *instances.back()->instance;
        if (i % 3 != 0)
        {
            plugin.prepareToPlay (i % 2 == 0 ? 48000.0 : 96000.0, 64);
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::MidiBuffer midi;
            plugin.processBlock (buffer, midi);
        }
        if (i % 4 == 1)
            plugin.releaseResources();
    }

    // Out of creation order, as a DAW closing tracks.
    for (size_t i = 0; i < instances.size(); i += 2)
        instances[i].reset();
    instances.clear();
}

TEST (HostedStress, RatesBlocksAndLayoutsChangeUnderAutomation)
{
    auto loaded = kr9test::loadBuiltBundle();
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;
    auto& params = plugin.getParameters();
    ASSERT_EQ (params.size(), 5);

    const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 0, 1, 7, 31, 64, 513, 1000 };
    juce::Random random (11);
    OutputCheck output;
    int processedBlocks = 0;

    for (int activation = 0; activation < 12; ++activation)
    {
        const int channels = activation % 3 == 2 ? 1 : 2;
        const double rate = rates[activation % 6];
        const int maximumBlock = 256;

        // Every third activation moves to a new rate without a release first.
        if (activation % 3 == 1)
            plugin.prepareToPlay (rate, maximumBlock);
        else
            ASSERT_TRUE (kr9host::prepareWithChannels (plugin, channels, rate, maximumBlock, false)) << channels << " channel(s)";

        const int numChannels = plugin.getTotalNumInputChannels();
        for (const int blockSize : blockSizes)
        {
            juce::AudioBuffer<float> block (numChannels, blockSize);
            fillNoise (block, random, 0.9f);
            juce::MidiBuffer midi;
            bool anyBypassed = false;

            // Blocks come in 32-sample steps with automation between them, as
            // hosts split blocks at events. (A whole block beyond the prepared
            // maximum is a host error VST3 rules out: the framework's own
            // wrapper overruns its buffers on one, before the plug-in is
            // called, so only the in-process tests send those.)
            const int step = 32;
            for (int start = 0; start < juce::jmax (blockSize, 1); start += step)
            {
                const int length = juce::jmin (step, blockSize - start);
                for (int p = 0; p < 5; ++p)
                    params[p]->setValue (p >= 3 ? (random.nextInt (6) == 0 ? 1.0f : 0.0f) : random.nextFloat());
                const bool hostBypass = params[4]->getValue() >= 0.5f;
                anyBypassed = anyBypassed || hostBypass || params[3]->getValue() >= 0.5f;

                juce::AudioBuffer<float> sub (block.getArrayOfWritePointers(), numChannels, start, juce::jmax (length, 0));
                if (hostBypass)
                    plugin.processBlockBypassed (sub, midi);
                else
                    plugin.processBlock (sub, midi);
                ++processedBlocks;
            }

            output.check (block, anyBypassed);
        }
    }

    plugin.releaseResources();
    // Processing after a release must not crash either.
    juce::AudioBuffer<float> late (2, 16);
    late.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (late, midi);

    EXPECT_GT (processedBlocks, 0);
    EXPECT_EQ (output.nonFinite, 0);
    EXPECT_EQ (output.subnormal, 0);
    EXPECT_EQ (output.outsideUnit, 0);
}
