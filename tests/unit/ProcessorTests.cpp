/*
 * Checks the plug-in through the calls a host makes: saving and restoring state, bus layouts,
 * fixed answers, tail length and block processing. Each test builds its own processor, sets
 * parameters in their natural units through the helpers, and runs blocks in place. The block tests
 * depend on order, since delay lines and the bypass flag carry over from one block to the next and
 * are only cleared by preparing or by resuming after a bypassed block.
 */
#include "PluginProcessor.h"
#include "TailLength.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// What a lone sample of 1.0 comes out as: the tanh argument is about 1, its result about 0.762,
// and the sum about 0.964.
const float kneeAtOne = 0.85f + 0.15f * std::tanh ((1.0f - 0.85f) / 0.15f);

struct ParameterValues
{
    float decay, tone, level, bypass;
};

// Fills the aggregate by position, so the order here must match the struct's fields; the expected
// values in the restore table rely on the same order.
ParameterValues valuesOf (Kr9Processor& p)
{
    return { p.parameters.getRawParameterValue ("decay")->load(),
             p.parameters.getRawParameterValue ("tone")->load(),
             p.parameters.getRawParameterValue ("level")->load(),
             p.parameters.getRawParameterValue ("bypass")->load() };
}

// The host-facing setter takes 0 to 1, hence the conversion. The id must be one the processor has,
// since the lookup gives null for others.
void setNatural (Kr9Processor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Wraps the text in the binary container JUCE uses for saved state. The text must be well-formed
// XML, because parseXML gives null otherwise.
juce::MemoryBlock blobFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), blob);
    return blob;
}

void restore (Kr9Processor& p, const juce::MemoryBlock& blob) { p.setStateInformation (blob.getData(), (int) blob.getSize()); }

void process (Kr9Processor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}
} // namespace

TEST (ProcessorStateTest, FreshStateListsTheParametersInIdOrder)
{
    Kr9Processor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");

    const std::pair<const char*, double> expected[] = { { "bypass", 0.0 }, { "decay", 0.5 }, { "level", 0.5 }, { "tone", 0.6 } };
    ASSERT_EQ (xml->getNumChildElements(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const auto* child = xml->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getStringAttribute ("id"), expected[i].first);
        EXPECT_NEAR (child->getDoubleAttribute ("value"), expected[i].second, 1.0e-6);
    }
}

TEST (ProcessorStateTest, RoundTripBringsEveryValueBack)
{
    Kr9Processor processor;
    setNatural (processor, "decay", 0.123f);
    setNatural (processor, "tone", 0.987f);
    setNatural (processor, "level", 0.0f);
    setNatural (processor, "bypass", 1.0f);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // Every parameter moves away from its saved value, so a restore that skipped one would show.
    setNatural (processor, "decay", 0.9f);
    setNatural (processor, "tone", 0.1f);
    setNatural (processor, "level", 1.0f);
    setNatural (processor, "bypass", 0.0f);
    restore (processor, saved);

    const auto v = valuesOf (processor);
    EXPECT_FLOAT_EQ (v.decay, 0.123f);
    EXPECT_FLOAT_EQ (v.tone, 0.987f);
    EXPECT_FLOAT_EQ (v.level, 0.0f);
    EXPECT_EQ (v.bypass, 1.0f);

    // An instance starting from the defaults must write the same bytes after loading, so repeated
    // saving and loading does not drift.
    Kr9Processor other;
    restore (other, saved);
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (again, saved);
}

TEST (ProcessorStateTest, RestoreAcceptsOnlyItsOwnDocument)
{
    struct RestoreCase
    {
        const char* name;
        juce::MemoryBlock blob;
        ParameterValues expected;
    };

    // Decay, tone and level differ from the defaults 0.5, 0.6 and 0.5, so a rejected blob that
    // reset them would be caught as well as one that loaded.
    const ParameterValues before { 0.25f, 0.75f, 0.125f, 0.0f };
    juce::MemoryBlock notContainer ("PARAMS decay 0.9", 16);
    juce::MemoryBlock truncated = blobFromXml (R"(<PARAMS><PARAM id="decay" value="0.9"/></PARAMS>)");
    // Ten bytes leave the container's eight-byte header and two bytes of text, too little to
    // parse.
    truncated.setSize (10);
    auto badMagic = blobFromXml (R"(<PARAMS><PARAM id="decay" value="0.9"/></PARAMS>)");
    static_cast<char*> (badMagic.getData())[0] ^= 0x5a;

    // The root's name matches whatever its case, parameters absent from the document keep their
    // value, and entries with an unknown tag or id change nothing. In the last case 0.3337 snaps
    // to 0.334, 1.7 and -4 clamp to 1 and 0, and a bypass of 0.5 switches to 1.
    const RestoreCase cases[] = {
        { "empty", {}, before },
        { "not the container", notContainer, before },
        { "truncated container", truncated, before },
        { "wrong magic number", badMagic, before },
        { "another plug-in's root", blobFromXml (R"(<OTHERSYNTH><PARAM id="decay" value="0.9"/></OTHERSYNTH>)"), before },
        { "lower-case root", blobFromXml (R"(<params><PARAM id="decay" value="0.9"/></params>)"), { 0.9f, 0.75f, 0.125f, 0.0f } },
        { "only tone", blobFromXml (R"(<PARAMS><PARAM id="tone" value="0.3"/></PARAMS>)"), { 0.25f, 0.3f, 0.125f, 0.0f } },
        { "unknown children", blobFromXml (R"(<PARAMS><KNOB id="wet" value="0.9"/><PARAM id="wet" value="1"/><PARAM name="decay" value="0.9"/></PARAMS>)"), before },
        { "snapped, clamped, switched",
          blobFromXml (R"(<PARAMS><PARAM id="decay" value="0.3337"/><PARAM id="level" value="1.7"/><PARAM id="tone" value="-4"/><PARAM id="bypass" value="0.5"/></PARAMS>)"),
          { 0.334f, 0.0f, 1.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        Kr9Processor processor;
        setNatural (processor, "decay", before.decay);
        setNatural (processor, "tone", before.tone);
        setNatural (processor, "level", before.level);
        restore (processor, c.blob);

        const auto v = valuesOf (processor);
        EXPECT_FLOAT_EQ (v.decay, c.expected.decay) << c.name;
        EXPECT_FLOAT_EQ (v.tone, c.expected.tone) << c.name;
        EXPECT_FLOAT_EQ (v.level, c.expected.level) << c.name;
        EXPECT_EQ (v.bypass, c.expected.bypass) << c.name;
    }
}

TEST (ProcessorShellTest, BusLayoutRule)
{
    using Set = juce::AudioChannelSet;
    struct LayoutCase
    {
        Set input, output;
        bool accepted;
    };
    // Equal input and output sets are not enough, as the disabled, quadraphonic and 5.1 rows show;
    // only mono and stereo pairs pass.
    const LayoutCase cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    Kr9Processor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    EXPECT_FALSE (processor.isBusesLayoutSupported ({}));
}

TEST (ProcessorShellTest, FixedAnswersToTheHost)
{
    Kr9Processor processor;
    EXPECT_EQ (processor.getName(), "KR-9 Reverb");
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    // There is a Bypass parameter, but it is not offered to the host as its bypass control.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (1), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 4);
    const char* names[] = { "Decay", "Tone", "Level", "Bypass" };
    const float defaults[] = { 0.5f, 0.6f, 0.5f, 0.0f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (params[i]->getName (64), names[i]);
        EXPECT_FLOAT_EQ (params[i]->getDefaultValue(), defaults[i]);
    }
    EXPECT_EQ (params[0]->getText (params[0]->getValue(), 64), "0.500");
}

TEST (ProcessorShellTest, TailFollowsTheRawDecay)
{
    struct TailCase
    {
        float decay;
        double seconds;
    };
    // The times follow from -0.11 / log10 (0.27 * decay + 0.7). At decay 0.5 the argument is
    // 0.835, its logarithm about -0.0783, and the tail about 1.40 seconds.
    for (const auto& c : { TailCase { 0.0f, 0.710 }, TailCase { 0.5f, 1.404 }, TailCase { 1.0f, 8.318 } })
    {
        Kr9Processor processor;
        setNatural (processor, "decay", c.decay);
        EXPECT_NEAR (processor.getTailLengthSeconds(), c.seconds, 0.005) << "decay " << c.decay;
    }
}

// The tail's logarithm is the project's own and correctly rounded, so hosts
// and kr9 get the same tail, in seconds and in samples, on every system (the
// C libraries' log10f differ: Debian 12's glibc by an ulp at 314 of the 1001
// decay steps). Checked at every step the parameter takes, against the
// logarithm in long double, and over the range the logarithm is written for.
TEST (ProcessorShellTest, TailIsTheCorrectlyRoundedFormulaAtEveryDecayStep)
{
    Kr9Processor processor;
    auto* decay = processor.parameters.getRawParameterValue ("decay");
    for (int step = 0; step <= 1000; ++step)
    {
        setNatural (processor, "decay", (float) step / 1000.0f);
        const float raw = decay->load();
        // Only the logarithm runs in long double and is rounded once; its argument and the
        // division stay in float, because the comparison is exact.
        const float expected = -0.11f / (float) std::log10 ((long double) (0.27f * raw + 0.7f));
        ASSERT_EQ (processor.getTailLengthSeconds(), (double) expected) << "decay " << raw;
    }

    // Adding x * 2^-18 and then taking the next float moves 33 floats at 0.5. The odd stride
    // varies the low bits while the sweep stays short.
    for (float x = 0.5f; x <= 2.0f; x = std::nextafter (x + x * 0x1p-18f, 3.0f))
        ASSERT_EQ (kr9tail::log10NearOne (x), (float) std::log10 ((long double) x)) << std::hexfloat << x;
}

TEST (ProcessorBlockTest, BypassReturnsTheBlockBitForBit)
{
    Kr9Processor processor;
    processor.prepareToPlay (44100.0, 512);
    setNatural (processor, "decay", 1.0f);
    setNatural (processor, "level", 1.0f);
    setNatural (processor, "bypass", 1.0f);

    const auto signal = testSignal (512, 3);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.copyFrom (0, 0, signal.data(), 512);
    buffer.copyFrom (1, 0, signal.data(), 512, -3.0f);
    juce::AudioBuffer<float> original (buffer);

    process (processor, buffer);
    // Comparing bytes also tells -0.0 from 0.0, which a float comparison would not.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), original.getReadPointer (ch), 512 * sizeof (float)), 0);
    EXPECT_TRUE (processor.getWasBypassed());
}

TEST (ProcessorBlockTest, ResumingAfterBypassStartsFromSilence)
{
    Kr9Processor processor;
    processor.prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    const auto signal = testSignal (256, 5);
    // Twenty blocks make 5120 samples, over three times the longest comb at this rate (1617 + 23 =
    // 1640), so the delay lines are full of signal before the bypass.
    for (int i = 0; i < 20; ++i)
    {
        buffer.copyFrom (0, 0, signal.data(), 256);
        buffer.copyFrom (1, 0, signal.data(), 256);
        process (processor, buffer);
    }

    // The bypass is remembered only when a block runs with it on. Without the process call between
    // the two switches there would be no resume, and the old tail would still sound.
    setNatural (processor, "bypass", 1.0f);
    buffer.clear();
    process (processor, buffer);
    setNatural (processor, "bypass", 0.0f);

    // Empty blocks still take the resume path.
    juce::AudioBuffer<float> empty (2, 0);
    process (processor, empty);
    EXPECT_FALSE (processor.getWasBypassed());

    buffer.clear();
    process (processor, buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}

TEST (ProcessorBlockTest, TailCarriesAcrossBlocksWhereverTheyFall)
{
    // The first echo arrives 1116 (left) and 1139 (right) samples after the
    // impulse whatever the block size.
    for (const int blockSize : { 1, 100, 1116, 4096 })
    {
        Kr9Processor processor;
        processor.prepareToPlay (44100.0, blockSize);
        std::vector<float> left, right;
        // Blocks of 1116 put the left echo on the first sample of the second block, while 4096
        // holds both echoes in one. At least 1200 samples are gathered for every size, so index
        // 1139 exists.
        for (int start = 0; start < 1200; start += blockSize)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            if (start == 0)
            {
                buffer.setSample (0, 0, 1.0f);
                buffer.setSample (1, 0, 1.0f);
            }
            process (processor, buffer);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
        }

        EXPECT_EQ (left[0], kneeAtOne);
        EXPECT_EQ (right[0], kneeAtOne);
        EXPECT_EQ (left[1115], 0.0f);
        // The impulse enters the shortest comb as 0.5 and leaves it 1116 samples later. The sum is
        // scaled by 0.2 to 0.1, each of the four still empty allpasses flips its sign, so it ends
        // positive, and the default level of 0.5 makes it 0.05.
        EXPECT_NEAR (left[1116], 0.05f, 1.0e-6f) << "block " << blockSize;
        EXPECT_EQ (right[1138], 0.0f);
        EXPECT_NEAR (right[1139], 0.05f, 1.0e-6f) << "block " << blockSize;
    }
}

TEST (ProcessorBlockTest, SilenceStaysSilentAndMonoUsesChannelZeroOnly)
{
    Kr9Processor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    process (processor, silence);
    EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));
    // Preparing again also rewinds the combs, which the 512 silent samples had advanced on both
    // channels; the position of 0 expected of channel 1 below depends on it.
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (1, 512);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    for (int i = 0; i < 4; ++i)
    {
        process (processor, buffer);
        // Blocks are processed in place, so without clearing, the output would become the next
        // input.
        buffer.clear();
    }
    // Channel 0 ran with the index-0 lengths at 48 kHz; channel 1 stayed at rest.
    EXPECT_EQ (processor.getChannel (0).combLength (0), 1215);
    // Four blocks of 512 samples wrap once past 1215 and leave the position at 833.
    EXPECT_EQ (processor.getChannel (0).combPosition (0), 2048 % 1215);
    EXPECT_EQ (processor.getChannel (1).combPosition (0), 0);
    EXPECT_EQ (processor.getChannel (1).combLength (0), 1238);
}

TEST (ProcessorBlockTest, UnpreparedProcessorPreparesBothChannelsAsIndexZero)
{
    // With no prepareToPlay, the delay lines get their size during the first block, at 44.1 kHz
    // lengths. Both channels are then sized as index 0, so channel 1 has 1116 and not 1139.
    Kr9Processor processor;
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    process (processor, buffer);
    EXPECT_EQ (processor.getChannel (0).combLength (0), 1116);
    EXPECT_EQ (processor.getChannel (1).combLength (0), 1116);
}
