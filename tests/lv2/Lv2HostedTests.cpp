// The LV2 bundle through the framework's own LV2 hosting: listed, its four
// parameters found by ID, its sound equal to the VST3 bundle's and to the
// literal model, its state kept by the host and a corrupt one ignored.

#include "../common/ControlValues.h"
#include "Lv2HostedFixture.h"
#include "../common/PlantedCopies.h"
#include "../common/StereoSignals.h"
#include "../common/UniqueDirectory.h"

#include <Lv2Bundle.h>

#include <cstdlib>
#include <ostream>

using namespace kr9lv2test;
using namespace kr9test;

namespace
{
// The state tests walk this beside their own four-value arrays, so its order must match theirs:
// index 0 is decay, index 3 is bypass.
const char* const pedalIds[] { "decay", "tone", "level", "bypass" };
}

TEST (Lv2Hosted, ListedUnderItsUriWithFourParametersFoundById)
{
    auto loaded = loadBuilt (builtLv2Bundle());
    ASSERT_NE (loaded, nullptr);
    const auto& description = loaded->description;
    auto& plugin = *loaded->instance;

    EXPECT_EQ (description.pluginFormatName, "LV2");
    EXPECT_EQ (description.fileOrIdentifier, KR9_LV2_URI);
    EXPECT_EQ (description.name, "KR-9 Reverb");
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);

    struct Row { const char* id; const char* name; float defaultValue; const char* defaultText; };
    const Row rows[] { { "decay", "Decay", 0.5f, "0.5" }, { "tone", "Tone", 0.6f, "0.6" }, { "level", "Level", 0.5f, "0.5" }, { "bypass", "Bypass", 0.0f, "Off" } };

    // A block is processed before the values are read, so the defaults are checked on a plug-in
    // that has already run.
    runOneBlock (plugin);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        auto* parameter = parameterById (plugin, row.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (64), row.name);
        EXPECT_NEAR (parameter->getDefaultValue(), row.defaultValue, 1.0e-6f);
        EXPECT_NEAR (parameter->getValue(), row.defaultValue, 1.0e-6f);
        // Only the start of the text is compared, so "0.5" also accepts a longer form such as
        // "0.50".
        EXPECT_TRUE (parameter->getCurrentValueAsText().startsWith (row.defaultText)) << parameter->getCurrentValueAsText();
        EXPECT_NE (parameter, plugin.getBypassParameter()); // the host's bypass is the lv2:enabled port
    }
    // Needed beside the inequality in the loop: with no bypass parameter at all, that check would
    // compare against null and pass for each row.
    EXPECT_NE (plugin.getBypassParameter(), nullptr);
}

namespace
{
// One comparison of renders; the same case drives both bundles and, through its raw values, the
// literal model.
struct RenderCase
{
    const char* name;
    bool noise;
    // Serves both as the size the plug-in is prepared for and as the length of the slices it is
    // fed.
    int blockSize;
    float decay, tone, level, bypass; // normalised, as the host sets them
};

// GoogleTest picks this up by overload, so a failing case is reported by name instead of as a dump
// of its bytes.
void PrintTo (const RenderCase& test, std::ostream* out) { *out << test.name; }

// Takes the signal by value and processes that copy in place, so the caller's input stays
// unchanged for the next render. Needs two channels of equal length, since the first one's size
// sets the loop for both.
Stereo renderThroughHost (juce::AudioPluginInstance& plugin, Stereo signal, int blockSize)
{
    const int total = (int) signal[0].size();
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        // The last block may be short: 88200 samples in blocks of 333 give 264 full blocks and a
        // final one of 288.
        const int length = juce::jmin (blockSize, total - start);
        float* channels[] { signal[0].data() + start, signal[1].data() + start };
        // This buffer only refers to the signal's memory, so what processBlock writes lands
        // directly in the returned signal.
        juce::AudioBuffer<float> block (channels, 2, length);
        plugin.processBlock (block, midi);
    }
    return signal;
}

// Loads a fresh instance for each render, so no reverb tail or setting carries over from an
// earlier one. Returns an empty signal when the bundle can't be loaded.
Stereo renderBundle (const juce::File& bundle, const RenderCase& test, const Stereo& input, double sampleRate)
{
    auto loaded = loadBuilt (bundle, sampleRate, test.blockSize);
    if (loaded == nullptr)
        return {};
    auto& plugin = *loaded->instance;

    // Set once prepared: the framework's LV2 hosting builds a new instance
    // when preparing, from the control ports' values as they were before.
    plugin.prepareToPlay (sampleRate, test.blockSize);
    // An ID that isn't found is skipped here and leaves that parameter as it was;
    // ListedUnderItsUriWithFourParametersFoundById is the test that insists on all four for the
    // LV2 bundle.
    const std::pair<const char*, float> settings[] { { "decay", test.decay }, { "tone", test.tone }, { "level", test.level }, { "bypass", test.bypass } };
    for (const auto& [id, value] : settings)
        if (auto* parameter = parameterById (plugin, id))
            parameter->setValue (value);

    auto output = renderThroughHost (plugin, input, test.blockSize);
    plugin.releaseResources();
    return output;
}

class Lv2HostedRender : public ::testing::TestWithParam<RenderCase> {};
} // namespace

TEST_P (Lv2HostedRender, EqualsTheVst3RenderAndTheLiteralModelBitForBit)
{
    const auto& test = GetParam();
    constexpr double sampleRate = 44100.0;
    // Two seconds, 88200 samples, which none of the block sizes in the cases divides evenly, so
    // each render also ends on a short block.
    const int length = 2 * (int) sampleRate;
    const auto input = test.noise ? stereoNoise (length) : stereoImpulse (length);

    const auto lv2 = renderBundle (builtLv2Bundle(), test, input, sampleRate);
    const auto vst3 = renderBundle (builtVst3Bundle(), test, input, sampleRate);
    // The model works on raw control values, so the three knobs go through rawValueFor, while
    // bypass becomes a plain switch that is on from 0.5 upwards.
    const Controls controls { rawValueFor (test.decay), rawValueFor (test.tone), rawValueFor (test.level), test.bypass >= 0.5f ? 1.0f : 0.0f };

    // Comparing the bundles first helps to place a fault: if only the second check fails, the two
    // formats agree with each other but not with the model.
    EXPECT_EQ (firstDifference (lv2, vst3), "");
    EXPECT_EQ (firstDifference (lv2, literalRender (input, sampleRate, controls)), "");
}

// The lambda turns each case's name into the test's suffix, so names must be unique and hold only
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P (Cases, Lv2HostedRender,
    ::testing::Values (
        RenderCase { "ImpulseDefaults", false, 512, 0.5f, 0.6f, 0.5f, 0.0f },
        RenderCase { "ImpulseSet", false, 512, 0.85f, 0.2f, 0.9f, 0.0f },
        RenderCase { "NoiseSet", true, 333, 0.3f, 0.95f, 0.65f, 0.0f },
        RenderCase { "NoiseExtremes", true, 64, 1.0f, 0.0f, 1.0f, 0.0f },
        RenderCase { "NoisePedalBypass", true, 512, 0.85f, 0.2f, 0.9f, 1.0f }),
    [] (const auto& entry) { return std::string (entry.param.name); });

namespace
{
// HOME set to a scratch folder while it lives; the folder is removed after.
struct ScratchHome
{
    // Members are initialised before the body runs, so the old HOME is read before it is replaced.
    // It is copied into a string because setenv may invalidate the pointer getenv returned.
    ScratchHome() : folder (makeUniqueDirectory ("kr9-lv2-home")), saved (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "")
    {
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScratchHome()
    {
        ::setenv ("HOME", saved.c_str(), 1);
        // Removed only after HOME has been put back, so the variable never names a deleted folder.
        folder.deleteRecursively();
    }
    const juce::File folder;
    const std::string saved;
};
} // namespace

// The framework's LV2 world searches ~/.lv2 first, and an LV2 host keeps the
// bundle of a URI with the highest version: a planted copy there would run
// instead of the bundle named, unless the world holds the named bundle alone.
TEST (Lv2HostedInstalledCopy, TheNamedBundleRunsAndThePlantedOneOnlyWhenNamed)
{
    // Declared first so that HOME is redirected before a bundle is loaded, and restored only after
    // the plug-in loaded below has been destroyed.
    const ScratchHome home;
    ASSERT_NE (home.folder, juce::File());
    const auto planted = plantOlderLookingCopy (builtLv2Bundle(), home.folder.getChildFile (".lv2"));
    ASSERT_NE (planted, juce::File());
    // Confirms that the copy really carries the planted version; otherwise the version checks
    // below could not tell the two bundles apart.
    ASSERT_EQ (kr9host::readLv2BundleVersion (planted).revision, plantedVersion());

    const RenderCase defaults { "ImpulseDefaults", false, 512, 0.5f, 0.6f, 0.5f, 0.0f };
    const auto input = stereoImpulse (22050);
    const auto lv2 = renderBundle (builtLv2Bundle(), defaults, input, 44100.0);
    EXPECT_EQ (firstDifference (lv2, renderBundle (builtVst3Bundle(), defaults, input, 44100.0)), "");

    // Loaded again because renderBundle keeps its instance to itself, and the version in the
    // description shows which bundle was picked.
    auto loaded = loadBuilt (builtLv2Bundle());
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->description.version, kr9host::readLv2BundleVersion (builtLv2Bundle()).revision);
    EXPECT_NE (loaded->description.version, plantedVersion());

    // Named, the planted copy is the one loaded: its binary fails.
    juce::String error;
    EXPECT_EQ (kr9host::loadBundle (planted, 44100.0, 512, error), nullptr);
    // The message must begin with the planted path, which ties the failure to the bundle that was
    // named.
    EXPECT_TRUE (error.startsWith (planted.getFullPathName() + ": ")) << error;
}

TEST (Lv2HostedState, SavedByTheHostRestoresTheSameValues)
{
    auto loaded = loadBuilt (builtLv2Bundle());
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;
    plugin.prepareToPlay (44100.0, 512);

    // Each value differs from its partner in the next array, so a parameter that is not restored
    // shows up: decay left at 0.7 would fail against 0.25.
    const float saved[] { 0.25f, 0.9f, 0.75f, 1.0f };
    const float overwritten[] { 0.7f, 0.1f, 0.2f, 0.0f };

    for (int i = 0; i < 4; ++i)
        parameterById (plugin, pedalIds[i])->setValue (saved[i]);
    // Runs the plug-in with the new values before its state is taken; the same step follows the
    // overwrite and the restore.
    runOneBlock (plugin);

    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    EXPECT_TRUE (state.toString().contains (juce::String (KR9_LV2_URI) + ":StateString")) << state.toString();

    for (int i = 0; i < 4; ++i)
        parameterById (plugin, pedalIds[i])->setValue (overwritten[i]);
    runOneBlock (plugin);

    plugin.setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (plugin);

    // The host holds the values of the control ports itself, as it set them.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (valueOf (plugin, pedalIds[i]), saved[i]) << pedalIds[i];
    plugin.releaseResources();
}

TEST (Lv2HostedState, CorruptStateIsIgnoredWithNothingChanged)
{
    auto loaded = loadBuilt (builtLv2Bundle());
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;
    plugin.prepareToPlay (44100.0, 512);

    // None of these is the parameter's default, so a corrupt state that reset the plug-in would be
    // caught as well as one that loaded odd values.
    const float current[] { 0.85f, 0.2f, 0.9f, 1.0f };
    for (int i = 0; i < 4; ++i)
        parameterById (plugin, pedalIds[i])->setValue (current[i]);
    runOneBlock (plugin);
    // Read back from the plug-in rather than taken from the array above, so the rows test only
    // whether loading changes anything.
    float before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = valueOf (plugin, pedalIds[i]);

    juce::MemoryBlock good;
    plugin.getStateInformation (good);
    const auto goodText = good.toString();
    const auto key = juce::String (KR9_LV2_URI) + ":StateString";
    // Finds the opening quote after the key, then the closing one. The replacement covers both
    // quotes, so each value passed to withValue must bring its own pair.
    const auto valueStart = goodText.indexOf (goodText.indexOf (key), "\"");
    const auto valueEnd = goodText.indexOf (valueStart + 1, "\"");
    ASSERT_GT (valueStart, 0) << goodText;
    const auto withValue = [&] (const juce::String& value) { return goodText.replaceSection (valueStart, valueEnd - valueStart + 1, value); };

    struct Row { const char* name; juce::String text; };
    // The withValue rows keep the surrounding text as saved and spoil only the value; the first
    // and last rows damage the text as a whole.
    const Row rows[] {
        { "not Turtle", "\x01\x02 not a saved state {" },
        { "base64 of no container", withValue ("\"bm90IGEgY29udGFpbmVy\"") },
        { "not base64", withValue ("\"%%%%\"") },
        { "empty value", withValue ("\"\"") },
        { "truncated", goodText.substring (0, goodText.length() / 2) },
    };

    // The rows share one instance and nothing is reset between them, so a change made by one row
    // also fails the rows after it.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The size is in bytes, not characters, and leaves out the terminating zero.
        plugin.setStateInformation (row.text.toRawUTF8(), (int) row.text.getNumBytesAsUTF8());
        runOneBlock (plugin);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (valueOf (plugin, pedalIds[i]), before[i]) << pedalIds[i];
    }
    plugin.releaseResources();
}
