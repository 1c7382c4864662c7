// What a VST3 host sees of the built bundle, loaded through the framework's
// VST3 hosting exactly as a DAW loads it.

#include "HostedFixture.h"
#include "../common/NonAsciiFolder.h"

#include "Kr9Channel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using kr9test::loadBuiltBundle;

namespace
{
// The pedal's own parameters take indices 0 to 3. The bypass that the wrapper adds follows them,
// so this count is also that parameter's index.
constexpr int pedalParameterCount = 4;

// The framework's array returns null for an index outside the list, which would be dereferenced
// here, so the index must be a listed one.
juce::AudioProcessorParameter& parameterAt (juce::AudioPluginInstance& plugin, int index)
{
    return *plugin.getParameters()[index];
}

// Takes normalised values and relies on the order decay, tone, level, which the parameter test
// below checks.
void setPedalControls (juce::AudioPluginInstance& plugin, float decay, float tone, float level)
{
    parameterAt (plugin, 0).setValue (decay);
    parameterAt (plugin, 1).setValue (tone);
    parameterAt (plugin, 2).setValue (level);
}
} // namespace

TEST (HostedIdentity, HostListsThePedalUnderItsIdentity)
{
    auto loaded = loadBuiltBundle();
    // loadBuiltBundle has already recorded the failure. This stops the test before the null
    // pointer is used.
    ASSERT_NE (loaded, nullptr);
    // The description is what a host lists, while the instance is the running plug-in. Both are
    // checked, as they can disagree.
    const auto& description = loaded->description;
    auto& plugin = *loaded->instance;

    struct Row { const char* what; juce::String actual; const char* expected; };
    const Row rows[] {
        { "description name", description.name, "KR-9 Reverb" },
        { "instance name", plugin.getName(), "KR-9 Reverb" },
        { "vendor", description.manufacturerName, "Quelmar Pedals" },
        { "version", description.version, "1.0.0" },
        { "category", description.category, "Fx" },
        { "format", description.pluginFormatName, "VST3" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.actual, juce::String (row.expected)) << row.what;

    EXPECT_FALSE (description.isInstrument);
#if JUCE_MAJOR_VERSION < 8
    // JUCE 8 describes a bundle from its moduleinfo.json, which gives no
    // channel counts; the instance's buses below are what counts.
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
#endif
    EXPECT_EQ (plugin.getBusCount (true), 1);
    EXPECT_EQ (plugin.getBusCount (false), 1);
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
    EXPECT_TRUE (plugin.hasEditor());

    // Latency is read between prepare and release, the state in which a host would use it to line
    // up tracks.
    plugin.prepareToPlay (44100.0, 512);
    EXPECT_EQ (plugin.getLatencySamples(), 0);
    plugin.releaseResources();
}

TEST (HostedParameters, FiveInOrderWithDefaultsAndTexts)
{
    auto loaded = loadBuiltBundle();
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;

    struct Row
    {
        const char* name;
        juce::String vstId;
        float defaultValue;
        int numSteps;
        const char* defaultText;
        const char* fullText;
    };

    // The wrapper reports the float controls as continuous (step count 0)
    // despite their 0.001 grid; the host then shows the framework's default.
    const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();

    // Two rows are called Bypass: the pedal's own parameter, with a hashed ID, and the wrapper's,
    // with a fixed one. The name alone does not tell them apart, so the ID column does.
    const Row rows[] {
        { "Decay", kr9test::vst3ParameterId ("decay"), 0.5f, continuous, "0.500", "1.000" },
        { "Tone", kr9test::vst3ParameterId ("tone"), 0.6f, continuous, "0.600", "1.000" },
        { "Level", kr9test::vst3ParameterId ("level"), 0.5f, continuous, "0.500", "1.000" },
        { "Bypass", kr9test::vst3ParameterId ("bypass"), 0.0f, 2, "Off", "On" },
        { "Bypass", juce::String (0x62797073), 0.0f, 2, "Off", "On" }, // 'byps', added by the wrapper
    };

    const auto& parameters = plugin.getParameters();
    // Fatal because the loop below indexes the rows by parameter number, and a longer list would
    // read past their end.
    ASSERT_EQ (parameters.size(), (int) std::size (rows));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = rows[i];
        auto& parameter = *parameters[i];
        SCOPED_TRACE (testing::Message() << "parameter " << i << " " << row.name);

        EXPECT_EQ (parameter.getName (64), juce::String (row.name));
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), row.vstId);

        EXPECT_NEAR (parameter.getDefaultValue(), row.defaultValue, 1.0e-6f);
        // Nothing has been set on this fresh instance, so its current value must still be the
        // default.
        EXPECT_NEAR (parameter.getValue(), row.defaultValue, 1.0e-6f);
        EXPECT_EQ (parameter.getNumSteps(), row.numSteps);
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_EQ (parameter.getCurrentValueAsText(), juce::String (row.defaultText));
        EXPECT_EQ (parameter.getText (1.0f, 64), juce::String (row.fullText));
        EXPECT_EQ (parameter.getLabel(), juce::String());
    }

    // The host must be pointed to the wrapper's bypass at index 4, not to the pedal's own at index
    // 3.
    EXPECT_EQ (plugin.getBypassParameter(), parameters[pedalParameterCount]);
}

TEST (HostedState, RestoreThroughTheHostBringsBackEveryValue)
{
    auto loaded = loadBuiltBundle();
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;
    const auto& parameters = plugin.getParameters();
    // The arrays below hold five entries and are indexed by parameter number, so the count has to
    // match before the loops run.
    ASSERT_EQ (parameters.size(), pedalParameterCount + 1);

    // Saved values differ from the defaults and from the values overwritten
    // before the restore, for every parameter including the host bypass.
    const std::array<float, 5> saved { 0.25f, 0.9f, 0.75f, 1.0f, 1.0f };
    const std::array<const char*, 5> savedTexts { "0.250", "0.900", "0.750", "On", "On" };
    const std::array<float, 5> overwritten { 0.7f, 0.1f, 0.2f, 0.0f, 0.0f };

    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValue (saved[(size_t) i]);

    juce::MemoryBlock blob;
    plugin.getStateInformation (blob);
    // An empty state would leave nothing to restore, so the test stops here with a clear cause.
    ASSERT_GT (blob.getSize(), 0u);

    // Without this step a restore that did nothing would pass, as the saved values would still be
    // in place.
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValue (overwritten[(size_t) i]);

    plugin.setStateInformation (blob.getData(), (int) blob.getSize());

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "parameter " << i);
        EXPECT_NEAR (parameters[i]->getValue(), saved[(size_t) i], 1.0e-6f);
        // The text is checked beside the number, so a restored value that is displayed wrongly
        // also fails.
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), juce::String (savedTexts[(size_t) i]));
    }
}

TEST (HostedLayouts, MatchingMonoOrStereoOnly)
{
    auto loaded = loadBuiltBundle();
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;

    using Set = juce::AudioChannelSet;
    struct Row { const char* name; Set input; Set output; bool accepted; };
    const Row rows[] {
        { "stereo / stereo", Set::stereo(), Set::stereo(), true },
        { "mono / mono", Set::mono(), Set::mono(), true },
        { "mono / stereo", Set::mono(), Set::stereo(), false },
        { "stereo / mono", Set::stereo(), Set::mono(), false },
        { "5.1 / 5.1", Set::create5point1(), Set::create5point1(), false },
        // VST3 lets a host switch buses off whatever the plug-in says: the
        // host deactivates them and keeps the last arrangement, which the
        // plug-in accepts, so through a host this one is not refused.
        { "disabled / disabled", Set::disabled(), Set::disabled(), true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.input);
        layout.outputBuses.add (row.output);

        // This only asks whether the layout would be accepted. It is applied further down for
        // accepted rows, so after a refused row the plug-in keeps the layout of the last accepted
        // one.
        EXPECT_EQ (plugin.checkBusesLayoutSupported (layout), row.accepted);

        if (row.accepted)
        {
            ASSERT_TRUE (plugin.setBusesLayout (layout));
            // The channel counts show that the layout took effect. For the disabled row both sizes
            // are 0, so the plug-in must then report no channels.
            EXPECT_EQ (plugin.getTotalNumInputChannels(), row.input.size());
            EXPECT_EQ (plugin.getTotalNumOutputChannels(), row.output.size());
        }
    }
}

TEST (HostedTail, FollowsDecayInWholeSamples)
{
    struct Row { float decay; double sampleRate; double seconds; };
    const Row rows[] {
        { 0.5f, 44100.0, 1.40 },
        { 0.0f, 44100.0, 0.71 },
        { 1.0f, 44100.0, 8.32 },
        { 0.5f, 48000.0, 1.40 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "decay " << row.decay << " at " << row.sampleRate);
        // A new instance per row, so the tail of one decay setting or sample rate cannot carry
        // over into the next.
        auto loaded = loadBuiltBundle (row.sampleRate);
        ASSERT_NE (loaded, nullptr);
        auto& plugin = *loaded->instance;

        // Decay is set before the plug-in is prepared, so the tail is read with the row's setting
        // in place.
        parameterAt (plugin, 0).setValue (row.decay);
        plugin.prepareToPlay (row.sampleRate, 512);

        // The host receives a sample count; the framework divides it back.
        const double seconds = plugin.getTailLengthSeconds();
        // Multiplying by the rate recovers the count the host was given: 1.40 s at 44100 Hz is
        // 61740 samples. A result that is not whole would mean that the seconds did not come from
        // a sample count at this rate.
        const double samples = seconds * row.sampleRate;
        EXPECT_NEAR (samples, std::round (samples), 1.0e-6);
        // A looser check than the one above: 0.01 s is 441 samples at 44100 Hz, so the expected
        // seconds can be given to two decimals.
        EXPECT_NEAR (seconds, row.seconds, 0.01);
        // Keeps the exact count in the test report under a name built from the row, such as
        // tail_samples_5_44100 for decay 0.5 at 44100 Hz.
        RecordProperty ("tail_samples_" + std::to_string ((int) (row.decay * 10)) + "_" + std::to_string ((int) row.sampleRate),
                        std::to_string ((long) std::round (samples)));
        plugin.releaseResources();
    }
}

namespace
{
// How the controls get their values before the audio runs: left untouched, set by the host, or
// set, saved, changed and restored.
enum class ControlPath { defaults, hostParameters, restoredState };
// Which of the two bypass parameters is switched on, the pedal's own or the one the wrapper adds.
enum class Bypass { none, pedal, host };

struct AudioCase
{
    const char* name;
    int numChannels; // 1: the host negotiates mono in and out
    ControlPath path;
    Bypass bypass;
    // Ignored on the defaults path, which is why that case can give zeros.
    float decay, tone, level; // normalised, as the host sets them
};

void PrintTo (const AudioCase& test, std::ostream* out) { *out << test.name; }

// Block sizes whose boundaries fall on neither first echo (1116 left, 1139
// right), with single-sample and full-size blocks among them.
constexpr std::array<int, 9> blockSizes { 1000, 7, 129, 611, 1, 1024, 2048, 517, 4096 };
// Must be at least the largest block size: the plug-in is prepared for it, and the host's buffer
// is allocated with it.
constexpr int maximumBlockSize = 4096;

// The sizes add up to 9433 samples, about 0.21 s at 44100 Hz. The blocks begin at 0, 1000, 1007,
// 1136 and so on, so the left echo at 1116 falls in the third block and the right one at 1139 in
// the fourth.
int totalSamples()
{
    int total = 0;
    for (auto size : blockSizes)
        total += size;
    return total;
}

using Signal = std::vector<std::vector<float>>;

// One full-scale sample at index 0 and silence after it, so what follows in the output comes from
// the reverb. The length must be at least 1.
Signal impulse (int numChannels, int length)
{
    Signal channels ((size_t) numChannels, std::vector<float> ((size_t) length, 0.0f));
    for (auto& channel : channels)
        channel[0] = 1.0f;
    return channels;
}

// The reverb run in this process, one engine per channel, as the processor
// runs it for one unchanging set of controls.
Signal inProcessReverb (Signal channels, float decay, float tone, float level, double sampleRate)
{
    juce::ScopedNoDenormals noDenormals; // the processor's blocks run with the same mode
    for (int ch = 0; ch < (int) channels.size(); ++ch)
    {
        // A new engine per channel starts from empty state. The channel number given to prepare is
        // the only difference between the channels, and the right one's echo comes 23 samples
        // later.
        Kr9Channel engine;
        engine.prepare (sampleRate, ch);
        for (auto& sample : channels[(size_t) ch])
            sample = engine.process (sample, decay, tone, level, (float) sampleRate);
    }
    return channels;
}

// Takes the signal by value and overwrites that copy block by block, so the caller's input stays
// intact for the comparison afterwards. The channels must hold totalSamples() samples, since the
// loop goes through the complete list of sizes.
Signal runThroughHost (juce::AudioPluginInstance& plugin, Signal channels)
{
    const int numChannels = (int) channels.size();
    juce::AudioBuffer<float> block (numChannels, maximumBlockSize);
    juce::MidiBuffer midi;
    int start = 0;

    for (auto size : blockSizes)
    {
        // The last argument keeps the existing memory when it is large enough. As the buffer
        // started at the maximum size, the changes of size need no new allocation. Old contents
        // may remain, but the copy below overwrites them.
        block.setSize (numChannels, size, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, 0, channels[(size_t) ch].data() + start, size);

        plugin.processBlock (block, midi);

        for (int ch = 0; ch < numChannels; ++ch)
            std::copy_n (block.getReadPointer (ch), size, channels[(size_t) ch].data() + start);
        // Moves on by the block just processed, so the next one continues where it ended and the
        // plug-in sees one unbroken signal.
        start += size;
    }
    return channels;
}

class HostedAudio : public ::testing::TestWithParam<AudioCase> {};
} // namespace

TEST_P (HostedAudio, ImpulseMatchesInProcessEngineBitForBit)
{
    const auto& test = GetParam();
    constexpr double sampleRate = 44100.0;

    auto loaded = loadBuiltBundle (sampleRate, maximumBlockSize);
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;
    ASSERT_EQ (plugin.getParameters().size(), pedalParameterCount + 1);

    // Used as they stand when the case leaves the controls alone, and replaced below otherwise.
    float decay = 0.5f, tone = 0.6f, level = 0.5f; // the plug-in's defaults

    if (test.path != ControlPath::defaults)
    {
        setPedalControls (plugin, test.decay, test.tone, test.level);
        // The expected value takes the same conversion and snapping as the plug-in's. A plain
        // 0.85f could differ from the snapped value in its last bits, which is enough to break a
        // comparison of bits.
        decay = kr9test::rawValueForNormalised (test.decay);
        tone = kr9test::rawValueForNormalised (test.tone);
        level = kr9test::rawValueForNormalised (test.level);
    }

    if (test.path == ControlPath::restoredState)
    {
        // Save those controls, move away from them, and come back by restoring.
        juce::MemoryBlock blob;
        plugin.getStateInformation (blob);
        // Moves the three controls to 0.1, a value that the restored case does not use. If the
        // restore failed, the audio would follow 0.1 and no longer match.
        setPedalControls (plugin, 0.1f, 0.1f, 0.1f);
        plugin.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    if (test.numChannels == 1)
    {
        // The layout is changed before prepareToPlay, because the framework allows a new bus
        // layout only while the plug-in is not prepared.
        const juce::AudioProcessor::BusesLayout mono { { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } };
        ASSERT_TRUE (plugin.setBusesLayout (mono));
    }

    if (test.bypass == Bypass::pedal)
        parameterAt (plugin, 3).setValue (1.0f);
    if (test.bypass == Bypass::host)
        parameterAt (plugin, pedalParameterCount).setValue (1.0f);

    // Comes after the layout, controls and bypass are settled, so the first block, which holds the
    // impulse, already runs with them.
    plugin.prepareToPlay (sampleRate, maximumBlockSize);

    const auto input = impulse (test.numChannels, totalSamples());
    const auto hosted = runThroughHost (plugin, input);
    // Either bypass must return the input unchanged, down to the bits and without delay. The
    // expected signal is then the impulse itself.
    const auto expected = test.bypass == Bypass::none ? inProcessReverb (input, decay, tone, level, sampleRate)
                                                      : input;
    plugin.releaseResources();

    // Fatal, as the loop below indexes both signals by channel.
    ASSERT_EQ (hosted.size(), expected.size());
    for (int ch = 0; ch < test.numChannels; ++ch)
    {
        const auto& got = hosted[(size_t) ch];
        const auto& want = expected[(size_t) ch];
        // Serves the failure message only, while memcmp decides the result. The two differ on
        // signed zeros: 0.0 and -0.0 compare equal here but have different bits, so the search can
        // reach the end, and the message then leaves out the values.
        const auto mismatch = std::mismatch (got.begin(), got.end(), want.begin());
        // memcmp-equal: identical bits, not merely close values.
        EXPECT_EQ (std::memcmp (got.data(), want.data(), got.size() * sizeof (float)), 0)
            << "channel " << ch << " first differs at sample " << (mismatch.first - got.begin())
            << (mismatch.first != got.end() ? ": " + std::to_string (*mismatch.first) + " vs " + std::to_string (*mismatch.second) : std::string());
    }

    // Matching the in-process engine would also succeed if both were silent after the impulse, so
    // the echo itself is checked. A bypassed run has none and is left out.
    if (test.bypass == Bypass::none)
    {
        // The echoes are really there, 23 samples apart between the channels.
        for (int ch = 0; ch < test.numChannels; ++ch)
        {
            const int firstEcho = ch == 0 ? 1116 : 1139;
            // The sample just before the echo must be exactly zero, which together with the next
            // check fixes the echo's start to one sample. Mono uses channel 0 and so expects 1116.
            EXPECT_EQ (hosted[(size_t) ch][(size_t) firstEcho - 1], 0.0f) << "channel " << ch;
            EXPECT_NE (hosted[(size_t) ch][(size_t) firstEcho], 0.0f) << "channel " << ch;
        }
    }
}

// The case names become test names, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (Cases, HostedAudio,
    ::testing::Values (
        AudioCase { "Defaults", 2, ControlPath::defaults, Bypass::none, 0, 0, 0 },
        AudioCase { "HostParameters", 2, ControlPath::hostParameters, Bypass::none, 0.85f, 0.2f, 0.9f },
        AudioCase { "RestoredState", 2, ControlPath::restoredState, Bypass::none, 0.3f, 0.95f, 0.65f },
        AudioCase { "MonoHostParameters", 1, ControlPath::hostParameters, Bypass::none, 0.85f, 0.2f, 0.9f },
        AudioCase { "PedalBypass", 2, ControlPath::hostParameters, Bypass::pedal, 0.85f, 0.2f, 0.9f },
        AudioCase { "HostBypass", 2, ControlPath::hostParameters, Bypass::host, 0.85f, 0.2f, 0.9f }),
    [] (const auto& entry) { return std::string (entry.param.name); });

// A copy of the bundle in a folder named with spaces and letters beyond ASCII
// loads and plays as the built one does.
TEST (HostedPaths, ACopyInAFolderNamedBeyondAsciiPlaysTheSame)
{
    constexpr double sampleRate = 44100.0;
    const auto folder = kr9test::freshNonAsciiFolder (juce::File (KR9_TEST_SCRATCH));
    ASSERT_TRUE (folder.isDirectory());
    // The copy keeps the bundle's own name and only the folder above it changes, as the VST3
    // layout ties the module's file name to that of the bundle.
    const auto copy = folder.getChildFile (kr9test::builtBundle().getFileName());
    ASSERT_TRUE (kr9test::builtBundle().copyDirectoryTo (copy));

    auto loaded = kr9test::loadBuilt (copy, sampleRate, maximumBlockSize);
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;
    plugin.prepareToPlay (sampleRate, maximumBlockSize);
    // The same impulse and block sizes as in the audio cases. No control is touched, so the
    // expected signal uses the defaults.
    const auto input = impulse (2, totalSamples());
    const auto hosted = runThroughHost (plugin, input);
    const auto expected = inProcessReverb (input, 0.5f, 0.6f, 0.5f, sampleRate); // the defaults
    plugin.releaseResources();

    for (size_t ch = 0; ch < expected.size(); ++ch)
        EXPECT_EQ (std::memcmp (hosted[ch].data(), expected[ch].data(), expected[ch].size() * sizeof (float)), 0) << "channel " << ch;
}
