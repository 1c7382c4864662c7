/*
 * Drives the processor's audio path on the test's own thread and requires that the thread's
 * allocation count stands still, over several rates, channel counts and block sizes. Preparing the
 * processor, moving the controls and filling the buffer happen outside the counted span, so only
 * processBlock is measured. A second test makes known allocations through the same counter, since
 * a count of zero proves nothing if the counter misses calls.
 */
#include "AllocationCounter.h"
#include "PlantedCalls.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The value is the normalised one, 0 to 1. The ID must be one of the processor's parameters, as
// the pointer looked up is used unchecked.
void setParameter (Kr9Processor& p, const char* id, float value) { p.parameters.getParameter (id)->setValueNotifyingHost (value); }

// Allocations made by the audio path for one block.
long allocationsDuring (Kr9Processor& processor, juce::AudioBuffer<float>& buffer)
{
    // Made before the first reading of the count, so that setting it up cannot be charged to
    // processBlock.
    juce::MidiBuffer midi;
    const long before = allocationCount();
    processor.processBlock (buffer, midi);
    return allocationCount() - before;
}
} // namespace

TEST (AudioPathTest, ProcessBlockAllocatesNothingOnceItIsPrepared)
{
    // Declared before any processor so that it is destroyed after them all.
    juce::ScopedJuceInitialiser_GUI juce;

    struct Case
    {
        double rate;
        int channels;
        int blockSize;
    };
    const Case cases[] = { { 44100.0, 2, 512 }, { 48000.0, 1, 64 }, { 96000.0, 2, 4096 }, { 8000.0, 2, 7 }, { 192000.0, 2, 1 } };

    for (const auto& c : cases)
    {
        Kr9Processor processor;
        // The layout has to be settled before prepareToPlay, which prepares for the channels then
        // in force.
        if (c.channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            ASSERT_TRUE (processor.setBusesLayout (mono));
        }
        processor.prepareToPlay (c.rate, c.blockSize);

        juce::AudioBuffer<float> buffer (c.channels, c.blockSize);
        // The fixed seed gives the same noise on every run; fill stretches it from 0..1 to -1..1.
        juce::Random random (7);
        auto fill = [&]
        {
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        };

        long total = 0;
        for (int block = 0; block < 40; ++block)
        {
            // Controls move, the pedal is bypassed and resumed, non-finite input arrives.
            setParameter (processor, "decay", (float) (block % 7) / 6.0f);
            setParameter (processor, "tone", (float) (block % 5) / 4.0f);
            setParameter (processor, "level", (float) (block % 3) / 2.0f);
            // Bypass is on for blocks 4, 14, 24 and 34 and off again in the block after, so both
            // changes are measured.
            setParameter (processor, "bypass", block % 10 == 4 ? 1.0f : 0.0f);
            fill();
            // Comes after fill, which would overwrite it. The 19 blocks that follow are measured
            // too.
            if (block == 20)
                buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
            total += allocationsDuring (processor, buffer);
        }

        EXPECT_EQ (total, 0) << "rate " << c.rate << ", " << c.channels << " channel(s), blocks of " << c.blockSize;
    }
}

TEST (AudioPathTest, CounterSeesAllocations)
{
    // Guards the guard: each way this program's code allocates is counted,
    // once; the platform's own allocators beside the portable ones.
    static void* volatile kept;
    // An alignment of 64 is above what plain operator new promises on the usual platforms, so new
    // Wide calls the aligned form.
    struct alignas (64) Wide
    {
        float lanes[16];
    };
    // Storing each pointer in the volatile kept stops the compiler from dropping an allocation
    // that is freed at once.
    std::vector<PlantedCall> calls {
        { "operator new", [] { kept = new int (3); delete static_cast<int*> (kept); } },
        { "operator new[]", [] { kept = new int[3]; delete[] static_cast<int*> (kept); } },
        { "aligned operator new", [] { kept = new Wide; delete static_cast<Wide*> (kept); } },
        { "malloc", [] { kept = std::malloc (16); std::free (kept); } },
        { "calloc", [] { kept = std::calloc (4, 4); std::free (kept); } },
        { "realloc", [] { kept = std::realloc (nullptr, 16); std::free (kept); } },
    };
    const auto platformCalls = plantedAllocations();
    calls.insert (calls.end(), platformCalls.begin(), platformCalls.end());

    EXPECT_EQ (miscounted (calls, allocationCount), std::vector<std::string> {});
}
