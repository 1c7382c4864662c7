#include "LiteralModel.h"
#include "PluginProcessor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const double rates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

struct Controls
{
    float decay, tone, level;
};

Controls randomControls (TestRandom& random)
{
    // Mix of extremes and arbitrary values on the parameters' 0.001 grid.
    auto pick = [&random]
    {
        const auto r = random.next() % 5;
        if (r == 0) return 0.0f;
        if (r == 1) return 1.0f;
        return (float) (random.next() % 1001) * 0.001f;
    };
    return { pick(), pick(), pick() };
}
} // namespace

TEST (GoldenModelTest, ChannelMatchesTheLiteralModelBitForBit)
{
    for (const double rate : rates)
    {
        for (int index = 0; index < 2; ++index)
        {
            Kr9Channel channel;
            literal::Channel model;
            channel.prepare (rate, index);
            model.prepare (rate, index);

            const auto input = testSignal ((int) (rate * 0.25) + 4000, (std::uint32_t) rate + (std::uint32_t) index);
            TestRandom random ((std::uint32_t) index + 7u);
            Controls controls { 0.5f, 0.6f, 0.5f };

            for (size_t n = 0; n < input.size(); ++n)
            {
                // Controls jump at irregular points, as they would between host blocks.
                if (random.next() % 700 == 0)
                    controls = randomControls (random);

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
    const int blockSizes[] = { 0, 1, 7, 512, 4096 };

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
                    const auto& source = ch == 0 ? left : right;
                    expected[(size_t) ch].assign (source.begin() + position, source.begin() + position + size);
                    buffer.copyFrom (ch, 0, source.data() + position, size);
                }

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
}
