// The LV2 bundle as the system's lilv sees it: found, described, run with
// parameters set by patch messages, and its state saved and restored as a
// host stores it in a session.

#include "../common/ControlValues.h"
#include "LilvHost.h"
#include "../common/StereoSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using namespace kr9test;

namespace
{
const std::string pluginUri = KR9_LV2_URI;
const std::string patchWritable = "http://lv2plug.in/ns/ext/patch#writable";
// Properties are named by the plug-in's URI, a colon and the parameter id, so "decay" becomes the
// URI followed by ":decay".
std::string parameterUri (const char* id) { return pluginUri + ":" + id; }

constexpr double sampleRate = 48000.0;
constexpr int maxBlockSize = 512;

// GoogleTest builds a new fixture for each test, so each one loads the bundle folder afresh.
// Instances made here refer to its world and must be gone before the fixture is; as locals of the
// test body they are.
struct LilvFixture : ::testing::Test
{
    kr9lilv::World world { KR9_LV2_FOLDER };

    // Returns null after recording a failure, because a helper that returns a value cannot use
    // ASSERT; callers assert on the result before using it.
    std::unique_ptr<kr9lilv::Instance> instantiate()
    {
        const LilvPlugin* plugin = world.findPlugin (pluginUri);
        EXPECT_NE (plugin, nullptr);
        if (plugin == nullptr)
            return {};
        auto instance = std::make_unique<kr9lilv::Instance> (world, *plugin, sampleRate, maxBlockSize);
        EXPECT_TRUE (instance->isValid());
        return instance->isValid() ? std::move (instance) : nullptr;
    }

    // The caller owns the node and frees it with lilv_node_free.
    LilvNode* uri (const std::string& text) { return lilv_new_uri (world.get(), text.c_str()); }

    // One value of a node's property in the bundle's data, as text.
    std::string property (const std::string& subject, const char* predicate)
    {
        LilvNode* s = uri (subject);
        LilvNode* p = uri (predicate);
        // The null object is a wildcard, so this fetches a value whatever it is, or null. The text
        // is copied before the node is freed, and a missing value reads "(none)" in the failure
        // message.
        LilvNode* value = lilv_world_get (world.get(), s, p, nullptr);
        std::string text = value != nullptr ? lilv_node_as_string (value) : "(none)";
        lilv_node_free (value);
        lilv_node_free (p);
        lilv_node_free (s);
        return text;
    }
};

// Only queues the four values; they take effect with the next render, so a save straight after
// this would not include them.
void setControls (kr9lilv::Instance& instance, float decay, float tone, float level, float bypass)
{
    instance.setParameter (parameterUri ("decay"), decay);
    instance.setParameter (parameterUri ("tone"), tone);
    instance.setParameter (parameterUri ("level"), level);
    instance.setParameter (parameterUri ("bypass"), bypass);
}

// Takes the signal by value because process works in place: the caller's input stays intact and
// can feed the model or a second instance.
Stereo render (kr9lilv::Instance& instance, Stereo signal, int blockSize)
{
    instance.process (signal[0], signal[1], blockSize);
    return signal;
}
} // namespace

TEST_F (LilvFixture, BundleIsFoundWithItsNameAndFourParameters)
{
    const auto uris = world.pluginUris();
    ASSERT_NE (std::find (uris.begin(), uris.end(), pluginUri), uris.end());

    const LilvPlugin* plugin = world.findPlugin (pluginUri);
    ASSERT_NE (plugin, nullptr);
    LilvNode* name = lilv_plugin_get_name (plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "KR-9 Reverb");
    lilv_node_free (name);

    // What hosts such as Ardour list, automate and store: patch properties
    // with the processor's labels, ranges and defaults.
    struct Row { const char* id; const char* label; const char* defaultValue; };
    const Row rows[] { { "decay", "Decay", "0.5" }, { "tone", "Tone", "0.6" }, { "level", "Level", "0.5" }, { "bypass", "Bypass", "0" } };

    LilvNode* writable = uri (patchWritable);
    LilvNodes* writables = lilv_world_find_nodes (world.get(), lilv_plugin_get_uri (plugin), writable, nullptr);
    // A count of four, together with the membership check for each row, shows that these four are
    // writable and nothing else is.
    EXPECT_EQ (lilv_nodes_size (writables), 4u);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        LilvNode* parameter = uri (parameterUri (row.id));
        EXPECT_TRUE (lilv_nodes_contains (writables, parameter));
        lilv_node_free (parameter);
        EXPECT_EQ (property (parameterUri (row.id), LILV_NS_RDFS "label"), row.label);
        // Values are compared as text, so the form counts as well as the number: a default written
        // as "0.50" would fail against "0.5".
        EXPECT_EQ (property (parameterUri (row.id), LV2_CORE__default), row.defaultValue);
        EXPECT_EQ (property (parameterUri (row.id), LV2_CORE__minimum), "0");
        EXPECT_EQ (property (parameterUri (row.id), LV2_CORE__maximum), "1");
    }

    lilv_nodes_free (writables);
    lilv_node_free (writable);
}

namespace
{
// With setControls false the four values are ignored: nothing is sent to the plug-in, and the
// model runs on a default-constructed Controls, so the case checks that both start from the same
// defaults.
struct RenderCase
{
    const char* name;
    bool noise;
    int blockSize;
    bool setControls;
    float decay, tone, level, bypass; // as the host sends them
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo (const RenderCase& test, std::ostream* out) { *out << test.name; }

class LilvRender : public LilvFixture, public ::testing::WithParamInterface<RenderCase> {};
} // namespace

TEST_P (LilvRender, EqualsTheLiteralModelBitForBit)
{
    const auto& test = GetParam();
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    Controls controls;
    if (test.setControls)
    {
        setControls (*instance, test.decay, test.tone, test.level, test.bypass);
        // The host sends the values as they are, while the model gets them through rawValueFor;
        // bypass becomes exactly 0 or 1, split at 0.5.
        controls = { rawValueFor (test.decay), rawValueFor (test.tone), rawValueFor (test.level), test.bypass > 0.5f ? 1.0f : 0.0f };
    }

    // One and a half seconds: 3 * 48000 / 2 = 72000 samples. Multiplying first keeps the integer
    // division exact.
    const int length = 3 * (int) sampleRate / 2;
    const auto input = test.noise ? stereoNoise (length) : stereoImpulse (length);
    const auto hosted = render (*instance, input, test.blockSize);
    EXPECT_EQ (firstDifference (hosted, literalRender (input, sampleRate, controls)), "");
}

// Block sizes cover both ends of the range announced to the plug-in, 1 and 512, and 131, which
// does not divide the length. At 512 the render ends on a short block too: 140 full ones, then 320
// samples. The names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P (Cases, LilvRender,
    ::testing::Values (
        RenderCase { "ImpulseDefaults", false, 512, false, 0, 0, 0, 0 },
        RenderCase { "ImpulseSet", false, 512, true, 0.85f, 0.2f, 0.9f, 0.0f },
        RenderCase { "NoiseSetOddBlocks", true, 131, true, 0.3f, 0.95f, 0.65f, 0.0f },
        RenderCase { "NoiseOffGrid", true, 1, true, 0.12345f, 0.0004f, 1.0f, 0.0f },
        RenderCase { "NoiseBypassed", true, 512, true, 0.85f, 0.2f, 0.9f, 1.0f }),
    [] (const auto& entry) { return std::string (entry.param.name); });

TEST_F (LilvFixture, StateSavedByTheHostRestoresValuesAndSound)
{
    auto saving = instantiate();
    ASSERT_NE (saving, nullptr);
    setControls (*saving, 0.25f, 0.9f, 0.75f, 0.0f);
    // This run delivers the queued values; without it the state would be saved before the plug-in
    // had seen them.
    render (*saving, stereoImpulse (64), 64);
    const auto turtle = saving->saveState ("urn:kr9:test:state");
    ASSERT_NE (turtle.find (pluginUri + ":StateString"), std::string::npos) << turtle;

    // A fresh instance elsewhere in the session, moved away from those values
    // before the restore.
    auto restoring = instantiate();
    ASSERT_NE (restoring, nullptr);
    // All four values differ from the saved ones, bypass included, so a parameter that the restore
    // missed would show in the sound or the reports.
    setControls (*restoring, 0.7f, 0.1f, 0.2f, 1.0f);
    render (*restoring, stereoImpulse (64), 64);
    ASSERT_TRUE (restoring->restoreState (turtle));

    const Controls saved { rawValueFor (0.25f), rawValueFor (0.9f), rawValueFor (0.75f), 0.0f };
    const auto input = stereoNoise (48000);
    const auto hosted = render (*restoring, input, 256);

    // The first block after the bypassed ones starts the reverb from silence,
    // as a fresh one does.
    EXPECT_EQ (firstDifference (hosted, literalRender (input, sampleRate, saved)), "");
    const auto& reported = restoring->reportedValues();
    // at() throws for a parameter that was never reported, which fails the test just as a wrong
    // value does.
    EXPECT_EQ (reported.at (parameterUri ("decay")), saved.decay);
    EXPECT_EQ (reported.at (parameterUri ("tone")), saved.tone);
    EXPECT_EQ (reported.at (parameterUri ("level")), saved.level);
    EXPECT_EQ (reported.at (parameterUri ("bypass")), 0.0f);
}

TEST_F (LilvFixture, CorruptStateIsIgnoredWithNothingChanged)
{
    auto reference = instantiate();
    ASSERT_NE (reference, nullptr);
    reference->setParameter (parameterUri ("decay"), 0.4f);
    render (*reference, stereoImpulse (64), 64);
    const auto good = reference->saveState ("urn:kr9:test:state");
    const auto stateKey = pluginUri + ":StateString";
    // If the key is missing, the inner search gives npos and the outer search from there gives
    // npos as well, so the one assertion covers both a missing key and a missing quote.
    const auto valueAt = good.find ('"', good.find (stateKey));
    ASSERT_NE (valueAt, std::string::npos) << good;

    const auto replacedValue = [&] (const std::string& text) {
        auto copy = good;
        // Replaces the value with both of its quotes, so each replacement brings its own. With
        // quotes at 100 and 105 the count is 105 - 100 + 1 = 6 characters.
        copy.replace (valueAt, copy.find ('"', valueAt + 1) - valueAt + 1, text);
        return copy;
    };

    struct Row { const char* name; std::string turtle; };
    const Row rows[] {
        { "not Turtle", "this is not a saved state {" },
        { "base64 of no container", replacedValue ("\"bm90IGEgY29udGFpbmVy\"") },
        { "not base64", replacedValue ("\"%%%%\"") },
        { "empty", replacedValue ("\"\"") },
        { "truncated", good.substr (0, good.size() / 2) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        // These values differ from the decay of 0.4 in the saved state, so a partly applied
        // restore would be heard. The render delivers them before the restore arrives.
        setControls (*instance, 0.85f, 0.2f, 0.9f, 0.0f);
        render (*instance, stereoImpulse (64), 64);

        instance->restoreState (row.turtle); // refused by lilv or by the plug-in

        // The plug-in reports every parameter that a restore changes (it
        // does not echo what the host itself set), so it reports nothing.
        render (*instance, stereoImpulse (64), 64);
        // Reports accumulate over an instance's life, so this covers the render before the restore
        // as well as the one after it.
        EXPECT_TRUE (instance->reportedValues().empty());

        // And the sound continues as if nothing had arrived: a second
        // instance with the same values and history, without the restore.
        auto twin = instantiate();
        ASSERT_NE (twin, nullptr);
        setControls (*twin, 0.85f, 0.2f, 0.9f, 0.0f);
        render (*twin, stereoImpulse (64), 64);
        // The second run matches the one made after the restore. Reverb output depends on what was
        // played before, so both instances need the same two 64-sample impulses behind them.
        render (*twin, stereoImpulse (64), 64);
        const auto input = stereoNoise (4800);
        EXPECT_EQ (firstDifference (render (*instance, input, 512), render (*twin, input, 512)), "");
    }
}
