#include "StressSupport.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

// Automation: every 32 samples all four parameters jump to random values and
// the host's own bypass is switched at random; whatever the finite input level,
// the output must stay finite, free of subnormals and, when processed, in ±1.
namespace
{
struct LevelCase
{
    const char* name;
    float gain;
    int numChannels;
};

void PrintTo (const LevelCase& c, std::ostream* os) { *os << c.name; }

class AutomationStressTest : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P (AutomationStressTest, RandomValuesEverySubBlock)
{
    const auto& c = GetParam();
    constexpr int subBlock = 32;
    constexpr int numSubBlocks = 3000;

    Kr9Processor processor;
    ASSERT_TRUE (processor.setBusesLayout (stress::layoutOf (c.numChannels)));
    processor.prepareToPlay (44100.0, subBlock);
    auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 4);

    TestRandom random (99u);
    const auto signal = testSignal (subBlock * numSubBlocks, 3u);
    juce::MidiBuffer midi;

    for (int block = 0; block < numSubBlocks; ++block)
    {
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (random.unit());
        // The pedal's switch lands on each side half the time; keep it off
        // more often so that long processed stretches build up a tail.
        if (random.next() % 4 != 0)
            parameters[3]->setValueNotifyingHost (0.0f);
        const bool hostBypassed = random.next() % 8 == 0;

        juce::AudioBuffer<float> buffer (c.numChannels, subBlock);
        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int n = 0; n < subBlock; ++n)
                buffer.setSample (ch, n, signal[(size_t) (block * subBlock + n)] * c.gain * (ch == 0 ? 1.0f : -0.7f));
        const juce::AudioBuffer<float> input (buffer);

        const bool pedalBypassed = processor.parameters.getRawParameterValue ("bypass")->load() > 0.5f;
        if (hostBypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        if (hostBypassed || pedalBypassed)
        {
            for (int ch = 0; ch < c.numChannels; ++ch)
                ASSERT_EQ (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * subBlock), 0)
                    << "bypassed sub-block " << block << " channel " << ch << " changed";
        }
        else
        {
            ASSERT_EQ (stress::describeBadSample (buffer, 1.0f), "") << "sub-block " << block;
        }
    }
}

const LevelCase levelCases[] = {
    { "QuietStereo", 1.0e-3f, 2 },
    { "NominalStereo", 1.0f, 2 },
    { "NominalMono", 1.0f, 1 },
    { "HotStereo", 30.0f, 2 },
    { "MillionStereo", 1.0e6f, 2 },
    { "HugeStereo", 1.0e30f, 2 },
    { "HugeMono", 1.0e30f, 1 },
    { "LargestFiniteStereo", std::numeric_limits<float>::max(), 2 },
};

INSTANTIATE_TEST_SUITE_P (Levels, AutomationStressTest, ::testing::ValuesIn (levelCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (AutomationStressTest, TinyInputGivesNoSubnormals)
{
    // Input at and below the normal range, with a long ringing tail after it.
    Kr9Processor processor;
    processor.prepareToPlay (48000.0, 256);
    stress::setNatural (processor, "decay", 1.0f);
    stress::setNatural (processor, "tone", 1.0f);
    stress::setNatural (processor, "level", 1.0f);

    const float gains[] = { 1.0e-30f, std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(), 0.0f };
    const auto signal = testSignal (256, 8u);
    for (int block = 0; block < 400; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        const float gain = gains[(size_t) juce::jmin (block / 20, 3)];
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 256; ++n)
                buffer.setSample (ch, n, signal[(size_t) n] * gain);
        stress::process (processor, buffer);
        ASSERT_EQ (stress::describeBadSample (buffer, 1.0f), "") << "block " << block;
    }
}

// The message thread writes parameters through the host-notifying path while
// an audio thread processes. Counts, not times, bound both sides; a
// ThreadSanitizer build of this test reports any unsynchronised access.
TEST (ThreadedAutomationTest, ParameterWritesWhileAnotherThreadProcesses)
{
    Kr9Processor processor;
    processor.prepareToPlay (48000.0, 64);

    std::atomic<bool> audioRunning { false };
    std::atomic<bool> writesDone { false };
    std::atomic<int> badBlocks { 0 };
    std::string firstProblem; // written by the audio thread, read after the join

    std::thread audio ([&] {
        const auto signal = testSignal (64 * 16, 12u);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, 64);

        for (int block = 0; ! writesDone || block < 200; ++block)
        {
            // Scaled so that a block bypassed in between is also within ±1.
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, signal.data() + (block % 16) * 64, 64, 0.6f);
            processor.processBlock (buffer, midi);
            if (const auto problem = stress::describeBadSample (buffer, 1.0f); ! problem.empty())
                if (badBlocks++ == 0)
                    firstProblem = problem;
            (void) processor.getTailLengthSeconds();
            audioRunning = true;
        }
    });

    while (! audioRunning)
        std::this_thread::yield();

    TestRandom random (5u);
    auto& parameters = processor.getParameters();
    for (int write = 0; write < 20000; ++write)
        parameters[(int) (random.next() % 4)]->setValueNotifyingHost (random.unit());
    writesDone = true;
    audio.join();

    EXPECT_EQ (badBlocks.load(), 0) << firstProblem;
}
} // namespace
