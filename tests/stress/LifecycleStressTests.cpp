/*
 * Puts Kr9Processor, and at the end its editor, through unusual orders of prepare, release,
 * process and delete. Seeded blocks from signalBlock go through stress::process, and the output is
 * either scanned for bad samples beyond ±1 or compared bit for bit with literal::Processor.
 * Processor and model both carry a reverb tail from block to block, so a comparison holds only if
 * the two are prepared at the same rate and fed the same blocks in the same order.
 */
#include "LiteralModel.h"
#include "PluginEditor.h"
#include "StressSupport.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <memory>

// What hosts and validators do around the audio: many instances, rate changes
// without a release, processing after a release, odd and oversized blocks,
// layouts switched between activations.
namespace
{
// The tests index this table modulo its length, so a rate added or removed changes which rates
// they pick.
const double rates[] = { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

// Each channel has its own seed, seed + ch, so left and right differ and a mix-up between channels
// shows in the comparisons.
juce::AudioBuffer<float> signalBlock (int numChannels, int numSamples, std::uint32_t seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto signal = testSignal (numSamples, seed + (std::uint32_t) ch);
        buffer.copyFrom (ch, 0, signal.data(), numSamples);
    }
    return buffer;
}

TEST (LifecycleStressTest, FiftyInstancesSomeNeverPrepared)
{
    // Held by pointer so that a processor keeps its address while the vector grows and loses
    // elements.
    std::vector<std::unique_ptr<Kr9Processor>> instances;
    for (int i = 0; i < 50; ++i)
    {
        instances.push_back (std::make_unique<Kr9Processor>());
        auto& processor = *instances.back();

        // With the condition below, remainder 0 never processes, 1 processes while prepared and 3
        // after a release. Of remainder 2, those with i % 8 == 2 (2, 10, 18 and so on) process
        // without a prepare.
        switch (i % 4)
        {
            case 0: break; // created and destroyed, nothing else
            case 1: processor.prepareToPlay (rates[(size_t) i % std::size (rates)], 128); break;
            case 2: processor.releaseResources(); break; // released without ever being prepared
            default: processor.prepareToPlay (44100.0, 64); processor.releaseResources(); break;
        }

        // Every other instance also runs a block, prepared or not.
        if (i % 2 == 1 || i % 8 == 2)
        {
            // 300 samples is more than either maximum prepared above, 128 or 64, so these blocks
            // are oversized as well.
            auto buffer = signalBlock (2, 300, (std::uint32_t) i);
            stress::process (processor, buffer);
            ASSERT_EQ (stress::describeBadSample (buffer, 1.0f), "") << "instance " << i;
        }

        // Destroy some early, out of creation order.
        if (i % 7 == 6)
            instances.erase (instances.begin() + (std::ptrdiff_t) (instances.size() / 2));
    }
    // Seven instances went in the loop (i = 6, 13, up to 48), which leaves 43. A third of the size
    // is a valid index for any vector that is not empty: 14 of 43 at first, 0 when one is left.
    while (! instances.empty())
        instances.erase (instances.begin() + (std::ptrdiff_t) (instances.size() / 3));
}

TEST (LifecycleStressTest, RepeatedPreparesAtEveryRateWithoutRelease)
{
    Kr9Processor processor;
    TestRandom random (77u);

    for (int round = 0; round < 40; ++round)
    {
        const double rate = rates[random.next() % std::size (rates)];
        // The maximum block is 1 to 2048 samples, so the 2500 samples of silence below always
        // exceed it.
        processor.prepareToPlay (rate, (int) (random.next() % 2048) + 1);

        // The lengths must follow the new rate at once, before any block is processed. They are
        // worked out per channel, since delayLength also takes the channel's index.
        for (int index = 0; index < 2; ++index)
            for (int comb = 0; comb < Kr9Channel::numCombs; ++comb)
                ASSERT_EQ (processor.getChannel (index).combLength (comb),
                           Kr9Channel::delayLength (Kr9Channel::combReferenceLengths[(size_t) comb], rate, index))
                    << "rate " << rate << " channel " << index << " comb " << comb;

        // Nothing of the previous rate's tail survives a prepare.
        juce::AudioBuffer<float> silence (2, 2500);
        // A new AudioBuffer's samples are not initialised, so without this the check for exact
        // zero would mean nothing.
        silence.clear();
        stress::process (processor, silence);
        ASSERT_EQ (silence.getMagnitude (0, 2500), 0.0f) << "rate " << rate << " round " << round;

        // Leaves a tail in the lines for the next round's prepare to wipe; without it the silence
        // check would have nothing to find.
        auto buffer = signalBlock (2, 1000, (std::uint32_t) round);
        stress::process (processor, buffer);
        ASSERT_EQ (stress::describeBadSample (buffer, 1.0f), "") << "rate " << rate;
    }
}

TEST (LifecycleStressTest, ProcessingAfterAReleaseKeepsTheTail)
{
    // The lines stay allocated on release, so a host that processes anyway
    // (or resumes without a prepare) just goes on with the running reverb.
    Kr9Processor processor;
    // The model is never told of the releases and simply runs on, so a release that cleared or
    // moved anything in the processor breaks the match.
    literal::Processor model;
    processor.prepareToPlay (48000.0, 512);
    model.prepare (48000.0);

    for (int block = 0; block < 12; ++block)
    {
        // Releases come before blocks 1, 4, 7 and 10, each with a running tail behind it.
        if (block % 3 == 1)
            processor.releaseResources();

        auto buffer = signalBlock (2, 512, 40u + (std::uint32_t) block);
        std::vector<std::vector<float>> expected (2);
        for (int ch = 0; ch < 2; ++ch)
            expected[(size_t) ch].assign (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 512);

        stress::process (processor, buffer);
        // The parameters are left untouched in this test, so these must equal the values a new
        // processor starts with, decay first.
        model.processBlock (expected, 0.5f, 0.6f, 0.5f, 0.0f);

        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 512; ++n)
                ASSERT_TRUE (stress::sameBits (buffer.getSample (ch, n), expected[(size_t) ch][(size_t) n]))
                    << "block " << block << " channel " << ch << " sample " << n;
    }
}

// Block sizes a host may send, compared bit for bit with the literal model:
// empty, single samples, odd lengths, and blocks past the prepared maximum.
struct BlockRun
{
    const char* name;
    int numChannels;
    double rate;
    // Passed to prepareToPlay as the largest block to expect. The test goes up to 8191 samples,
    // past the maximum of each run.
    int preparedMaximum;
};

// GoogleTest finds this by argument lookup and prints the run's name in place of the struct's raw
// bytes.
void PrintTo (const BlockRun& run, std::ostream* os) { *os << run.name; }

class BlockSizeStressTest : public ::testing::TestWithParam<BlockRun>
{
};

TEST_P (BlockSizeStressTest, OddAndOversizedBlocksMatchTheLiteralModel)
{
    const auto& run = GetParam();
    // The leading 0 is an empty block straight after the prepare, and the later ones fall between
    // blocks with a tail running. 4097 is one past the largest prepared maximum, 4096.
    const int sizes[] = { 0, 1, 2, 3, 7, 0, 31, 33, 1, 127, 255, 0, 511, 513, 1023, 4097, 1, 8191, 17 };

    Kr9Processor processor;
    ASSERT_TRUE (processor.setBusesLayout (stress::layoutOf (run.numChannels)));
    processor.prepareToPlay (run.rate, run.preparedMaximum);
    // A long decay keeps early samples circulating, so a slip in one block also shows in later
    // ones.
    stress::setNatural (processor, "decay", 0.95f);
    literal::Processor model;
    model.prepare (run.rate);

    // Read back instead of repeating 0.95, because the value passes through the parameter's own
    // conversion and the model needs the identical float for a match in every bit.
    const float decay = processor.parameters.getRawParameterValue ("decay")->load();
    std::uint32_t seed = 1u;
    // The second pass meets the same sizes with the tail of the first still in the lines. The seed
    // runs on, so the input is new.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const int size : sizes)
        {
            auto buffer = signalBlock (run.numChannels, size, seed++);
            std::vector<std::vector<float>> expected ((size_t) run.numChannels);
            for (int ch = 0; ch < run.numChannels; ++ch)
                expected[(size_t) ch].assign (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + size);

            stress::process (processor, buffer);
            model.processBlock (expected, decay, 0.6f, 0.5f, 0.0f);

            for (int ch = 0; ch < run.numChannels; ++ch)
                for (int n = 0; n < size; ++n)
                    ASSERT_TRUE (stress::sameBits (buffer.getSample (ch, n), expected[(size_t) ch][(size_t) n]))
                        << "block of " << size << " channel " << ch << " sample " << n;
        }
    }
}

const BlockRun blockRuns[] = {
    { "Stereo44k1Max256", 2, 44100.0, 256 },
    { "Mono44k1Max256", 1, 44100.0, 256 },
    { "Stereo8kMax1", 2, 8000.0, 1 },
    { "Mono192kMax64", 1, 192000.0, 64 },
    { "Stereo96kMax4096", 2, 96000.0, 4096 },
};

INSTANTIATE_TEST_SUITE_P (Runs, BlockSizeStressTest, ::testing::ValuesIn (blockRuns),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (LifecycleStressTest, LayoutsSwitchedBetweenActivations)
{
    Kr9Processor processor;
    // Covers each change between mono and stereo, in both directions, and each layout followed by
    // itself.
    const int layouts[] = { 2, 1, 1, 2, 1, 2, 2, 1 };
    int activation = 0;

    for (const int numChannels : layouts)
    {
        // Steps of 5 through 11 rates give the indices 0, 5, 10, 4, 9, 3, 8, 2, so the eight
        // activations run at eight different rates with large jumps between them.
        const double rate = rates[(size_t) (activation * 5) % std::size (rates)];
        // The order matters: release, then change the layout, then prepare, so that the prepare
        // sees the new channel count.
        processor.releaseResources();
        ASSERT_TRUE (processor.setBusesLayout (stress::layoutOf (numChannels)));
        ASSERT_EQ (processor.getTotalNumInputChannels(), numChannels);
        processor.prepareToPlay (rate, 512);

        // A new model for each activation starts with empty lines, so the match also fails if the
        // processor keeps any tail from the activation before.
        literal::Processor model;
        model.prepare (rate);

        for (int block = 0; block < 6; ++block)
        {
            auto buffer = signalBlock (numChannels, 400, (std::uint32_t) (activation * 10 + block));
            std::vector<std::vector<float>> expected ((size_t) numChannels);
            for (int ch = 0; ch < numChannels; ++ch)
                expected[(size_t) ch].assign (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 400);

            // Processes in place, so the model's copy of the input has to be taken before this
            // call.
            stress::process (processor, buffer);
            model.processBlock (expected, 0.5f, 0.6f, 0.5f, 0.0f);

            for (int ch = 0; ch < numChannels; ++ch)
                for (int n = 0; n < 400; ++n)
                    ASSERT_TRUE (stress::sameBits (buffer.getSample (ch, n), expected[(size_t) ch][(size_t) n]))
                        << "activation " << activation << " (" << numChannels << " channels) block " << block
                        << " channel " << ch << " sample " << n;
        }
        ++activation;
    }
}
} // namespace

// A careless host deletes processors before their open editors, which are
// then still played (knobs set, footswitch stomped, keys pressed) and
// deleted last: the sanitizer build sees any reach into what has gone.
TEST (LifecycleStressTest, EditorsOutlivingTheirProcessors)
{
    for (int round = 0; round < 8; ++round)
    {
        auto processor = std::make_unique<Kr9Processor>();
        // createEditorIfNeeded hands over ownership, and the unique_ptr lets the test choose when
        // the editor goes.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // Odd rounds start bypassed, so the footswitch is stomped from both states.
        if (round % 2 == 1)
            processor->parameters.getParameter ("bypass")->setValueNotifyingHost (1.0f);
        // From here on the editor has no processor behind it; everything below has to work without
        // one.
        processor = nullptr;

        for (auto* child : editor->getChildren())
        {
            if (auto* knob = dynamic_cast<PedalKnob*> (child))
            {
                // The value asked for grows with the round, from 0 to 1.75.
                knob->setValueFromAssistance (0.25 * (double) round);
                knob->keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey));
                (void) knob->valueText();
                (void) knob->getTextFromValue (knob->getValue());
            }
            if (auto* footswitch = dynamic_cast<Footswitch*> (child))
            {
                footswitch->stomp();
                footswitch->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                EXPECT_FALSE (footswitch->isDown());
            }
        }
        editor->setScaleFactor (2.0f);
        // Deleted explicitly, after the processor, so the editor's destructor runs in the order
        // under test.
        editor = nullptr;
    }
}
