// The LV2 bundle as the system's lilv sees it: both plug-ins found with their
// ports, run with their control ports set as any host sets them, and their
// state saved and restored as a host stores it in a session, 1.0.0 sessions
// included.

#include "../common/CaseName.h"
#include "../common/ControlValues.h"
#include "../common/StereoSignals.h"
#include "../fixtures/StateFixtures.h"
#include "FactoryPresets.h"
#include "LilvHost.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

using namespace kr9test;
using kr9lilv::Channels;

namespace
{
const std::string stereoUri = KR9_LV2_URI;
const std::string monoUri = KR9_LV2_MONO_URI;
const std::string uiUri = KR9_LV2_UI_URI;

// At this rate 4800 frames are a tenth of a second. A double, so it is cast wherever it gives a
// frame count.
constexpr double sampleRate = 48000.0;
// Every block size used below stays within this, as Instance::process requires.
constexpr int maxBlockSize = 512;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float endless = std::numeric_limits<float>::infinity();

// googletest builds a new fixture for each test, so each has its own lilv world and URID map.
// Instances are locals of the test body and so are gone before the world is.
struct LilvFixture : ::testing::Test
{
    kr9lilv::World world { KR9_LV2_FOLDER };

    // Null after a recorded failure, when the plug-in is missing or cannot be instantiated. ASSERT
    // macros need a function returning void, so this one uses EXPECT and the callers assert on the
    // pointer.
    std::unique_ptr<kr9lilv::Instance> instantiate (const std::string& uri = stereoUri, const kr9lilv::Instance::Options& options = {})
    {
        const LilvPlugin* plugin = world.findPlugin (uri);
        EXPECT_NE (plugin, nullptr) << uri;
        if (plugin == nullptr)
            return {};
        auto instance = std::make_unique<kr9lilv::Instance> (world, *plugin, sampleRate, maxBlockSize, options);
        EXPECT_TRUE (instance->isValid());
        return instance->isValid() ? std::move (instance) : nullptr;
    }

    // The caller owns the node and has to free it.
    LilvNode* uri (const std::string& text) { return lilv_new_uri (world.get(), text.c_str()); }
};

// Writes the four knob and footswitch ports. The fifth, "enabled", keeps its default of 1 unless a
// test sets it.
void setControls (kr9lilv::Instance& instance, float decay, float tone, float level, float bypass)
{
    instance.setControl ("decay", decay);
    instance.setControl ("tone", tone);
    instance.setControl ("level", level);
    instance.setControl ("bypass", bypass);
}

// Takes the signal by value, so the caller's input stays intact for the reference render. The
// instance keeps its history: a second call continues where the first ended.
Channels render (kr9lilv::Instance& instance, Channels signal, int blockSize)
{
    instance.process (signal, blockSize);
    return signal;
}

// Cuts a stereo signal down to its left channel for the mono plug-in; with a count of 2 it changes
// nothing.
Channels firstChannels (Channels signal, int count)
{
    signal.resize ((size_t) count);
    return signal;
}

// What the processor holds after a port is set to `value`: clamped, snapped,
// and NaN refused (the value before it stays).
float heldValue (float value, float before)
{
    // NaN has to be caught before the clamp, since std::clamp hands a NaN back. Otherwise 7 is
    // held as the value for 1, and -3 as the value for 0.
    return std::isnan (value) ? rawValueFor (before) : rawValueFor (std::clamp (value, 0.0f, 1.0f));
}
// 0.2 counts as off and infinity as on. NaN fails the comparison and gives 0, which is also the
// bypass port's default.
float heldSwitch (float value) { return value >= 0.5f ? 1.0f : 0.0f; }
} // namespace

// Reads the bundle's metadata through lilv without instantiating anything, and compares it with
// the two tables below. The other tests rely on what is pinned here: the symbols, the defaults and
// the port order.
TEST_F (LilvFixture, BundleHoldsTheStereoAndMonoPluginsWithTheKnobsAsControlPorts)
{
    const auto uris = world.pluginUris();
    EXPECT_EQ (uris.size(), 2u);

    struct PluginRow { std::string uri; const char* name; int channels; };
    const PluginRow plugins[] { { stereoUri, "KR-9 Reverb", 2 }, { monoUri, "KR-9 Reverb (mono)", 1 } };
    struct PortRow { const char* symbol; const char* name; float defaultValue; bool toggled; bool designatedEnabled; };
    // In port order: the loop uses one index for both this table and the plug-in's ports.
    const PortRow controls[] { { "decay", "Decay", 0.5f, false, false }, { "tone", "Tone", 0.6f, false, false },
                               { "level", "Level", 0.5f, false, false }, { "bypass", "Bypass", 0.0f, true, false },
                               { "enabled", "Enabled", 1.0f, true, true } };

    LilvNode* audioClass = uri (LV2_CORE__AudioPort);
    LilvNode* controlClass = uri (LV2_CORE__ControlPort);
    LilvNode* inputClass = uri (LV2_CORE__InputPort);
    LilvNode* outputClass = uri (LV2_CORE__OutputPort);
    LilvNode* toggled = uri (LV2_CORE__toggled);
    LilvNode* enabled = uri (LV2_CORE_PREFIX "enabled");
    LilvNode* hardRt = uri (LV2_CORE__hardRTCapable);
    LilvNode* inPlaceBroken = uri (LV2_CORE__inPlaceBroken);
    LilvNode* x11Ui = uri (LV2_UI__X11UI);

    for (const auto& row : plugins)
    {
        SCOPED_TRACE (row.uri);
        const LilvPlugin* plugin = world.findPlugin (row.uri);
        ASSERT_NE (plugin, nullptr);
        // lilv hands out name nodes for the caller to free, while the symbol and URI nodes read
        // below stay lilv's own.
        LilvNode* name = lilv_plugin_get_name (plugin);
        EXPECT_STREQ (lilv_node_as_string (name), row.name);
        lilv_node_free (name);

        // Runs with no host feature at all (lv2apply passes none), in place.
        LilvNodes* required = lilv_plugin_get_required_features (plugin);
        EXPECT_EQ (lilv_nodes_size (required), 0u);
        lilv_nodes_free (required);
        EXPECT_TRUE (lilv_plugin_has_feature (plugin, hardRt));
        EXPECT_FALSE (lilv_plugin_has_feature (plugin, inPlaceBroken));

        // The control ports, then the audio ports: nothing else.
        EXPECT_EQ (lilv_plugin_get_num_ports (plugin), 5u + 2u * (uint32_t) row.channels);
        // Five controls plus an input and an output per channel make 7 ports for mono and 9 for
        // stereo. Counting each class as well rules out a right total made of the wrong kinds.
        EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audioClass, inputClass, nullptr), (uint32_t) row.channels);
        EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audioClass, outputClass, nullptr), (uint32_t) row.channels);
        EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, controlClass, inputClass, nullptr), 5u);

        for (uint32_t index = 0; index < 5; ++index)
        {
            const auto& control = controls[index];
            SCOPED_TRACE (control.symbol);
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
            ASSERT_NE (port, nullptr);
            EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (plugin, port)), control.symbol);
            LilvNode* portName = lilv_port_get_name (plugin, port);
            EXPECT_STREQ (lilv_node_as_string (portName), control.name);
            lilv_node_free (portName);
            EXPECT_TRUE (lilv_port_is_a (plugin, port, controlClass) && lilv_port_is_a (plugin, port, inputClass));

            LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
            lilv_port_get_range (plugin, port, &defaultValue, &minimum, &maximum);
            // All three must exist before they are read as floats; a port lacking one in the
            // bundle leaves its pointer null.
            ASSERT_TRUE (defaultValue != nullptr && minimum != nullptr && maximum != nullptr);
            EXPECT_EQ (lilv_node_as_float (defaultValue), control.defaultValue);
            EXPECT_EQ (lilv_node_as_float (minimum), 0.0f);
            EXPECT_EQ (lilv_node_as_float (maximum), 1.0f);
            lilv_node_free (defaultValue);
            lilv_node_free (minimum);
            lilv_node_free (maximum);

            EXPECT_EQ (lilv_port_has_property (plugin, port, toggled), control.toggled);
            // Looks the designation up across the whole plug-in and compares the port found, so
            // the "enabled" row must match it and the other four must not.
            EXPECT_EQ (lilv_plugin_get_port_by_designation (plugin, inputClass, enabled) == port, control.designatedEnabled);
        }

        // The pedal's face, an X11 UI.
        LilvUIs* uis = lilv_plugin_get_uis (plugin);
        ASSERT_EQ (lilv_uis_size (uis), 1u);
        const LilvUI* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
        EXPECT_EQ (std::string (lilv_node_as_uri (lilv_ui_get_uri (ui))), uiUri);
        EXPECT_TRUE (lilv_ui_is_a (ui, x11Ui));
        lilv_uis_free (uis);
    }

    for (auto* node : { audioClass, controlClass, inputClass, outputClass, toggled, enabled, hardRt, inPlaceBroken, x11Ui })
        lilv_node_free (node);
}

namespace
{
// One render of the plug-in against the model. The name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
struct RenderCase
{
    const char* name;
    bool mono;
    bool noise;
    int blockSize;
    bool offerFeatures;
    float decay, tone, level, bypass; // the ports' values, as the host sets them
};

// googletest finds this by argument-dependent lookup; without it a failure would print the
// struct's raw bytes.
void PrintTo (const RenderCase& test, std::ostream* out) { *out << test.name; }

class LilvRender : public LilvFixture, public ::testing::WithParamInterface<RenderCase> {};
} // namespace

// Sends one signal through the plug-in and through literalRender, and expects no difference at
// all, with no tolerance. The ports get the raw values of the case, the model the values the
// processor should hold after them.
TEST_P (LilvRender, EqualsTheLiteralModelBitForBit)
{
    const auto& test = GetParam();
    auto instance = instantiate (test.mono ? monoUri : stereoUri, { test.offerFeatures, {} });
    ASSERT_NE (instance, nullptr);
    setControls (*instance, test.decay, test.tone, test.level, test.bypass);
    // The second arguments are the ports' defaults, which a new instance holds, so a NaN on decay
    // is expected to sound like 0.5.
    const Controls controls { heldValue (test.decay, 0.5f), heldValue (test.tone, 0.6f), heldValue (test.level, 0.5f), heldSwitch (test.bypass) };

    // One and a half seconds: 3 * 48000 / 2 = 72000 frames.
    const int length = 3 * (int) sampleRate / 2;
    const auto input = firstChannels (test.noise ? stereoNoise (length) : stereoImpulse (length), test.mono ? 1 : 2);
    EXPECT_EQ (firstDifference (render (*instance, input, test.blockSize), literalRender (input, sampleRate, controls)), "");
}

// Block sizes of 131 and 333 do not divide the 72000 frames, so those cases end on a short block,
// of 81 and 72 frames. The two one-frame cases also run without host features. In the infinities
// case decay and level end at 1, tone at 0 and the bypass on; in the NaN case tone alone moves, to
// 0.3.
INSTANTIATE_TEST_SUITE_P (Cases, LilvRender,
    ::testing::Values (
        RenderCase { "StereoImpulseDefaults", false, false, 512, true, 0.5f, 0.6f, 0.5f, 0.0f },
        RenderCase { "StereoImpulseSet", false, false, 512, true, 0.85f, 0.2f, 0.9f, 0.0f },
        RenderCase { "StereoNoiseOddBlocks", false, true, 131, true, 0.3f, 0.95f, 0.65f, 0.0f },
        RenderCase { "StereoNoiseOffGridOneFrameNoFeatures", false, true, 1, false, 0.12345f, 0.0004f, 1.0f, 0.0f },
        RenderCase { "StereoNoiseFootswitch", false, true, 512, true, 0.85f, 0.2f, 0.9f, 1.0f },
        RenderCase { "MonoNoiseSet", true, true, 333, true, 0.83f, 0.27f, 0.71f, 0.0f },
        RenderCase { "MonoImpulseOneFrameNoFeatures", true, false, 1, false, 0.9f, 0.4f, 0.6f, 0.0f },
        RenderCase { "OutOfRangeClamped", false, true, 256, true, 7.0f, -3.0f, 1.0001f, 0.2f },
        RenderCase { "InfinitiesClamped", true, true, 256, true, endless, -endless, endless, endless },
        RenderCase { "NaNKeepsTheValue", false, true, 256, true, notANumber, 0.3f, notANumber, notANumber }),
    [] (const auto& entry) { return std::string (entry.param.name); });

// The host's "enabled" port and the pedal's footswitch must leave the reverb in the same
// condition, so that both instances sound alike once switched back on. While off, the one disabled
// by the host must also pass its input unchanged.
TEST_F (LilvFixture, HostBypassPassesTheInputAndResumesAsAfterTheFootswitch)
{
    // Two instances with the same history, one switched off by the host,
    // the other by its footswitch, for the same stretch.
    auto hostBypassed = instantiate();
    auto stomped = instantiate();
    ASSERT_TRUE (hostBypassed != nullptr && stomped != nullptr);
    for (auto* instance : { hostBypassed.get(), stomped.get() })
    {
        setControls (*instance, 0.9f, 0.3f, 0.8f, 0.0f);
        render (*instance, stereoNoise (4800), 256); // a tail in the network
    }

    hostBypassed->setControl ("enabled", 0.0f);
    stomped->setControl ("bypass", 1.0f);
    const auto passed = stereoNoise (4800);
    // The input is expected back exactly from the first frame on, although a tail was still
    // sounding when the port went to 0.
    EXPECT_EQ (firstDifference (render (*hostBypassed, passed, 100), passed), "");
    // The output is not checked here, but the run is needed: both instances must have processed
    // the same frames before the comparison below.
    render (*stomped, passed, 100);

    hostBypassed->setControl ("enabled", 1.0f);
    stomped->setControl ("bypass", 0.0f);
    const auto input = stereoImpulse (24000);
    EXPECT_EQ (firstDifference (render (*hostBypassed, input, 256), render (*stomped, input, 256)), "");
}

// Goes round Instance, whose constructor connects every port, to reach the cases it cannot
// produce: null ports and runs of no frames.
TEST_F (LilvFixture, RunsWithPortsUnconnectedAndNoFrames)
{
    // lilv's raw calls, as a careless host makes them.
    const LilvPlugin* plugin = world.findPlugin (stereoUri);
    ASSERT_NE (plugin, nullptr);
    // A null feature list, barer still than the empty but terminated one Instance passes.
    LilvInstance* raw = lilv_plugin_instantiate (plugin, sampleRate, nullptr);
    ASSERT_NE (raw, nullptr);
    lilv_instance_activate (raw);
    lilv_instance_run (raw, 0);
    lilv_instance_run (raw, 64); // nothing connected at all

    // Outputs but no inputs: silence comes out.
    std::vector<float> left (64, 1.0f), right (64, 1.0f);
    // Ports 0 to 4 are the controls, 5 and 6 the audio inputs, 7 and 8 the outputs. The buffers
    // start at 1, so silence has to be written: an untouched buffer would fail.
    lilv_instance_connect_port (raw, 7, left.data());
    lilv_instance_connect_port (raw, 8, right.data());
    lilv_instance_run (raw, 64);
    const std::vector<float> silence (64, 0.0f);
    EXPECT_EQ (firstDifference ({ left, right }, { silence, silence }), "");

    // Audio in place, control ports left unconnected: the defaults.
    auto input = stereoImpulse (64);
    // The same 64 frames long as before, so the samples go into the storage that ports 7 and 8
    // already point at.
    left = input[0];
    right = input[1];
    // Input and output now share one buffer per channel, which a plug-in not marked inPlaceBroken
    // has to allow.
    lilv_instance_connect_port (raw, 5, left.data());
    lilv_instance_connect_port (raw, 6, right.data());
    // An empty run must use up nothing: the impulse that follows still has to sound as it would on
    // a new instance, whatever ran before with ports missing.
    lilv_instance_run (raw, 0);
    lilv_instance_run (raw, 64);
    EXPECT_EQ (firstDifference ({ left, right }, literalRender (input, sampleRate, Controls {})), "");

    lilv_instance_deactivate (raw);
    lilv_instance_free (raw);
}

namespace
{
// Whether the host also writes the state's port values to its controls, or hands the plug-in its
// own property and leaves the ports as they are.
enum class Restore { withPortValues, stateOnly };
} // namespace

// Saves one instance, restores the text into another that was set differently, and compares the
// sound with the model at the saved values, for both plug-ins and both ways of restoring.
TEST_F (LilvFixture, StateSavedByTheHostRestoresValuesAndSound)
{
    for (const auto mode : { Restore::withPortValues, Restore::stateOnly })
        for (const auto& uri : { stereoUri, monoUri })
        {
            SCOPED_TRACE (uri + (mode == Restore::stateOnly ? ", state only" : ", with port values"));
            auto saving = instantiate (uri);
            ASSERT_NE (saving, nullptr);
            setControls (*saving, 0.25f, 0.9f, 0.75f, 0.0f);
            const int channels = saving->numChannels();
            // setControl writes the host's floats alone; the plug-in reads them when it runs.
            // Without this run it would save a state that has not seen the new values.
            render (*saving, firstChannels (stereoImpulse (64), channels), 64);
            const auto turtle = saving->saveState ("urn:kr9:test:state");
            // The mono plug-in's state is looked up under the stereo URI too: both are expected to
            // use the same property key.
            ASSERT_NE (turtle.find (stereoUri + ":StateString"), std::string::npos) << turtle;

            // A fresh instance elsewhere in the session, moved away from those
            // values (the footswitch down, so it starts from silence) first.
            auto restoring = instantiate (uri);
            ASSERT_NE (restoring, nullptr);
            setControls (*restoring, 0.7f, 0.1f, 0.2f, 1.0f);
            render (*restoring, firstChannels (stereoImpulse (64), channels), 64);
            ASSERT_TRUE (restoring->restoreState (turtle, mode == Restore::withPortValues));

            // Holds for both modes. With the state alone, the ports still say 0.7, 0.1, 0.2 and
            // bypass on, yet the restored values must win, because no port has moved since the
            // last run.
            const Controls saved { rawValueFor (0.25f), rawValueFor (0.9f), rawValueFor (0.75f), 0.0f };
            const auto input = firstChannels (stereoNoise (48000), channels);
            EXPECT_EQ (firstDifference (render (*restoring, input, 256), literalRender (input, sampleRate, saved)), "");
        }
}

namespace
{
// The moment in an instance's life at which the state arrives: from inside the constructor, after
// activation but before the first run, or after a run with other values.
enum class Order { restoredBeforeConnecting, restoredAfterConnecting, restoredWhileRunning };

struct FixtureCase
{
    kr9fixtures::Setting setting;
    Order order;
};

// Prints the setting alone; the order shows in the test's name.
void PrintTo (const FixtureCase& test, std::ostream* out) { *out << test.setting.name; }

class Version1State : public LilvFixture, public ::testing::WithParamInterface<FixtureCase> {};

// Every fixture setting in each of the three orders.
std::vector<FixtureCase> version1Cases()
{
    std::vector<FixtureCase> cases;
    for (const auto order : { Order::restoredBeforeConnecting, Order::restoredAfterConnecting, Order::restoredWhileRunning })
        for (const auto& setting : kr9fixtures::settings)
            cases.push_back ({ setting, order });
    return cases;
}
} // namespace

// A session saved by version 1.0.0 holds the state property and the values
// of the ports it had (enabled, freeWheeling), none for the knobs' ports,
// which the host leaves at their defaults: the pedal sounds at the state's
// values, restored before the ports are first connected, after, or while it
// runs, until the host moves a knob.
TEST_P (Version1State, SoundsAtTheStateValuesUntilAKnobMoves)
{
    const auto& test = GetParam();
    // A file that cannot be read gives an empty string. That has to stop the test here, since an
    // empty stateBeforeConnecting means "restore nothing" and the failure would surface later as a
    // difference in sound.
    const auto turtle = kr9fixtures::fixtureFile (test.setting, ".lv2state.ttl").loadFileAsString().toStdString();
    ASSERT_FALSE (turtle.empty()) << "missing fixture";
    const auto& s = test.setting;

    std::unique_ptr<kr9lilv::Instance> restored;
    // The other two orders call restoreState on a connected instance; this one passes the text
    // through the options, so the constructor restores it before connectPorts.
    if (test.order == Order::restoredBeforeConnecting)
        restored = instantiate (stereoUri, { true, turtle });
    else if (test.order == Order::restoredAfterConnecting)
    {
        // Connected, the ports at their defaults, not run yet.
        restored = instantiate();
        ASSERT_NE (restored, nullptr);
        ASSERT_TRUE (restored->restoreState (turtle));
    }
    else
    {
        restored = instantiate();
        ASSERT_NE (restored, nullptr);
        // Other values, the footswitch down so that it starts from silence
        // after the restore.
        setControls (*restored, 0.2f, 0.9f, 0.1f, 1.0f);
        render (*restored, stereoImpulse (64), 64);
        ASSERT_TRUE (restored->restoreState (turtle));
    }
    ASSERT_NE (restored, nullptr);

    // In none of the orders do the knob ports hold these values: they are at their defaults, or at
    // 0.2, 0.9 and 0.1 in the running case. The sound has to come from the state property.
    const Controls expected { rawValueFor (s.decay), rawValueFor (s.tone), rawValueFor (s.level), s.bypass ? 1.0f : 0.0f };
    const auto input = stereoNoise (24000);
    EXPECT_EQ (firstDifference (render (*restored, input, 256), literalRender (input, sampleRate, expected)), "");

    // A knob moved after the restore takes effect: from then on the pedal
    // sounds as one whose ports held the state's values from the start and
    // then saw the same move.
    auto twin = instantiate();
    ASSERT_NE (twin, nullptr);
    setControls (*twin, s.decay, s.tone, s.level, s.bypass ? 1.0f : 0.0f);
    // Gives the twin the same 24000 frames the restored instance has just had, so that the tails
    // agree when the knob moves.
    render (*twin, input, 256);
    // One knob moves and the others must stay put: in the restored instance the decay and level
    // ports still differ from the state's values, and must not come into force along with the
    // tone.
    for (auto* instance : { restored.get(), twin.get() })
        instance->setControl ("tone", 0.33f);
    const auto more = stereoNoise (12000);
    EXPECT_EQ (firstDifference (render (*restored, more, 256), render (*twin, more, 256)), "");
}

INSTANTIATE_TEST_SUITE_P (Fixtures, Version1State, ::testing::ValuesIn (version1Cases()),
    [] (const auto& entry)
    {
        // googletest allows no hyphen in a test name. The suffix keeps the three tests of one
        // setting apart.
        return juce::String (entry.param.setting.name).replaceCharacter ('-', '_').toStdString()
             + (entry.param.order == Order::restoredBeforeConnecting  ? "_BeforeConnecting"
                : entry.param.order == Order::restoredAfterConnecting ? "_AfterConnecting"
                                                                      : "_WhileRunning");
    });

// Each row is a saved state damaged in one way. It is restored into a running instance, whose
// sound must then match that of a twin that never received it.
TEST_F (LilvFixture, DamagedOrForeignStateIsRefusedWithNothingChanged)
{
    auto reference = instantiate();
    ASSERT_NE (reference, nullptr);
    reference->setControl ("decay", 0.4f);
    render (*reference, stereoImpulse (64), 64);
    // A real state to start from, so that each altered copy differs from a good one in the single
    // place its row names.
    const auto good = reference->saveState ("urn:kr9:test:state");
    const auto stateKey = stereoUri + ":StateString";
    const auto keyAt = good.find (stateKey);
    // The first quote after the key opens the property's value. Had the key not been found, this
    // search would start at npos and find nothing either, so the one assertion covers both.
    const auto valueAt = good.find ('"', keyAt);
    ASSERT_NE (valueAt, std::string::npos) << good;

    const auto replacedValue = [&] (const std::string& text) {
        auto copy = good;
        // Replaces the value with its two quotes: opening at 10 and closing at 15, that is 15 - 10
        // + 1 = 6 characters. The new text therefore brings its own quotes, or none, as the number
        // does.
        copy.replace (valueAt, copy.find ('"', valueAt + 1) - valueAt + 1, text);
        return copy;
    };
    // Leaves the value intact and changes the name it is stored under, so the plug-in finds no
    // property of its own.
    const auto replacedKey = [&] (const std::string& key) {
        auto copy = good;
        copy.replace (keyAt, stateKey.size(), key);
        return copy;
    };

    struct Row { const char* name; std::string turtle; };
    const Row rows[] {
        { "not Turtle", "this is not a saved state {" },
        { "base64 of no container", replacedValue ("\"bm90IGEgY29udGFpbmVy\"") },
        { "not base64", replacedValue ("\"%%%%\"") },
        { "empty", replacedValue ("\"\"") },
        { "a number, not text", replacedValue ("42") },
        // The framework's decoder would allocate the count before reading a character.
        { "a byte count its characters cannot hold", replacedValue ("\"2000000000.VMjLgLL....O+fWarAhckI2bo8la8HRLt.\"") },
        // And read past the end of text that is not well formed UTF-8.
        { "not ASCII", replacedValue ("\"12.VMjLgLL\u00e9...O+\"") },
        { "truncated", good.substr (0, good.size() / 2) },
        { "another plug-in's property", replacedKey ("https://example.org/plugins/other:StateString") },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        setControls (*instance, 0.85f, 0.2f, 0.9f, 0.0f);
        render (*instance, stereoImpulse (64), 64);

        // Port values are left out because most copies still carry the good ones, decay 0.4 among
        // them, which would rightly change the sound. The result is not checked, as it differs by
        // row: false when lilv cannot parse the text, true when the refusal is left to the
        // plug-in.
        instance->restoreState (row.turtle, false); // refused by lilv or by the plug-in

        // The sound continues as if nothing had arrived: a second instance
        // with the same values and history, without the restore.
        auto twin = instantiate();
        ASSERT_NE (twin, nullptr);
        setControls (*twin, 0.85f, 0.2f, 0.9f, 0.0f);
        render (*twin, stereoImpulse (64), 64);
        const auto input = stereoNoise (4800);
        // The comparison covers the reverb's tail as well as its settings, so a restore that
        // merely cleared the network would show.
        EXPECT_EQ (firstDifference (render (*instance, input, 512), render (*twin, input, 512)), "");
    }
}

namespace
{
// One factory preset on one of the two plug-ins.
struct PresetCase
{
    kr9::FactoryPreset preset;
    bool mono;
};

void PrintTo (const PresetCase& test, std::ostream* out) { *out << test.preset.key << (test.mono ? " mono" : " stereo"); }

// The whole preset table for stereo, then again for mono.
std::vector<PresetCase> presetCases()
{
    std::vector<PresetCase> cases;
    for (const bool mono : { false, true })
        for (const auto& preset : kr9::factoryPresets)
            cases.push_back ({ preset, mono });
    return cases;
}

class LilvFactoryPreset : public LilvFixture, public ::testing::WithParamInterface<PresetCase> {};
} // namespace

// Each plug-in offers every factory preset under its label, and a host that
// applies one (its port values) gets the preset's sound.
TEST_P (LilvFactoryPreset, IsListedWithItsLabelAndAppliesItsValuesAndSound)
{
    const auto& test = GetParam();
    const auto& pluginUri = test.mono ? monoUri : stereoUri;
    // Presets are named under their plug-in's URI, so the same key gives one preset for stereo and
    // another for mono.
    const auto presetUri = pluginUri + "/presets/" + test.preset.key;

    const LilvPlugin* plugin = world.findPlugin (pluginUri);
    ASSERT_NE (plugin, nullptr);
    LilvNode* presetClass = uri ("http://lv2plug.in/ns/ext/presets#Preset");
    LilvNode* label = uri (LILV_NS_RDFS "label");
    LilvNodes* related = lilv_plugin_get_related (plugin, presetClass);
    LilvNode* preset = uri (presetUri);
    EXPECT_TRUE (lilv_nodes_contains (related, preset)) << presetUri;
    // The bundle's listing is enough to relate a preset to its plug-in, but the label may sit in
    // the preset's own file, which lilv reads on this call.
    lilv_world_load_resource (world.get(), preset);
    LilvNodes* labels = lilv_world_find_nodes (world.get(), preset, label, nullptr);
    EXPECT_EQ (lilv_nodes_size (labels), 1u);
    // The count is checked with EXPECT so that the nodes below still get freed; the guard keeps an
    // empty result from being read.
    if (lilv_nodes_size (labels) == 1)
    {
        EXPECT_STREQ (lilv_node_as_string (lilv_nodes_get_first (labels)), test.preset.name);
    }
    // Together with the check that this preset is listed, an equal count over all cases means that
    // the bundle offers the table's presets and no others.
    EXPECT_EQ (lilv_nodes_size (related), std::size (kr9::factoryPresets));
    lilv_nodes_free (labels);
    lilv_nodes_free (related);
    for (auto* node : { presetClass, label, preset })
        lilv_node_free (node);

    auto instance = instantiate (pluginUri);
    ASSERT_NE (instance, nullptr);
    setControls (*instance, 0.1f, 0.2f, 0.3f, 1.0f); // a host's values before: the preset sets every one
    ASSERT_TRUE (instance->loadPreset (presetUri));
    // Bypass is expected off although the port was set to 1 above, so the preset has to carry that
    // port's value too.
    const Controls controls { rawValueFor (test.preset.decay), rawValueFor (test.preset.tone), rawValueFor (test.preset.level), 0.0f };

    const auto input = firstChannels (stereoImpulse ((int) sampleRate), test.mono ? 1 : 2);
    // One second in blocks of 512: 93 full runs and a last one of 384 frames.
    EXPECT_EQ (firstDifference (render (*instance, input, maxBlockSize), literalRender (input, sampleRate, controls)), "");
}

// The suffix tells apart the two tests that share a preset key.
INSTANTIATE_TEST_SUITE_P (Table, LilvFactoryPreset, ::testing::ValuesIn (presetCases()),
    [] (const auto& entry) { return kr9test::caseName (std::string (entry.param.preset.key) + (entry.param.mono ? " mono" : " stereo")); });
