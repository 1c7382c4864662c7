// What a CLAP host reads of the built file before it runs a sample: the
// factory's one plug-in, its parameters with their value texts, its ports
// and configurations, latency and tail.

#include "ClapFixture.h"

#include "../../Source/plugin/TailLength.h"

#include <cmath>

using namespace kr9claptest;

TEST (ClapDescription, TheFactoryDescribesThePedalAlone)
{
    // Loaded without creating a plug-in, since descriptors are read from the factory. The exact
    // count makes an accidental second entry fail.
    const auto module = builtModule();
    ASSERT_NE (module, nullptr);
    const auto descriptors = module->descriptors();
    ASSERT_EQ (descriptors.size(), 1u);

    const auto& pedal = descriptors.front();
    EXPECT_EQ (pedal.id, pluginId);
    EXPECT_EQ (pedal.name, "KR-9 Reverb");
    EXPECT_EQ (pedal.vendor, "Quelmar Pedals");
    EXPECT_EQ (pedal.version, "1.0.0");
    // Compared as a vector, so the order of the features counts as well as their presence.
    EXPECT_EQ (pedal.features, (std::vector<std::string> { "audio-effect", "reverb", "stereo", "mono" }));

    // Another id is refused rather than answered with the pedal.
    std::string error;
    EXPECT_EQ (kr9clap::ClapPlugin::create (module, "com.quelmar-pedals.another", error), nullptr);
    EXPECT_FALSE (error.empty());
}

namespace
{
// One row for each parameter, in the order the plug-in lists them: a row's position is also the
// parameter's index.
struct ParamCase
{
    const char* name;
    clap_id id;
    double defaultValue;
    uint32_t flags;
    double probe;         // a plain value to word
    const char* probeText;
};

constexpr uint32_t floatFlags = CLAP_PARAM_IS_AUTOMATABLE;
// Flags are compared for equality, so an extra flag fails just as a missing one does.
constexpr uint32_t switchFlags = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_AUTOMATABLE;

const ParamCase paramCases[] {
    { "Decay", decayId, 0.5, floatFlags, 0.25, "0.250" },
    { "Tone", toneId, 0.6, floatFlags, 1.0, "1.000" },
    { "Level", levelId, 0.5, floatFlags, 0.0, "0.000" },
    { "Bypass", bypassId, 0.0, switchFlags, 1.0, "On" },
};

// Parameterised by index rather than by row, because the test needs the position for both the
// table and the plug-in's list.
class ClapParameterInfo : public ::testing::TestWithParam<size_t> {};
} // namespace

TEST_P (ClapParameterInfo, IdRangeDefaultFlagsAndTexts)
{
    const auto& c = paramCases[GetParam()];
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    const auto infos = plugin->paramInfos();
    // An assertion rather than an expectation, because the indexing below would run past the end
    // of a shorter list.
    ASSERT_EQ (infos.size(), std::size (paramCases));

    const auto& info = infos[GetParam()]; // listed in this order
    EXPECT_EQ (info.name, c.name);
    EXPECT_EQ (info.id, c.id);
    EXPECT_EQ (info.minValue, 0.0);
    EXPECT_EQ (info.maxValue, 1.0);
    // In the single precision the plug-in holds its values in.
    EXPECT_EQ ((float) info.defaultValue, (float) c.defaultValue);
    EXPECT_EQ (info.flags, c.flags);
    // The live value of a new plug-in must agree with its advertised default. The cast matters for
    // Tone: 0.6 rounded to single precision is not equal to the double 0.6.
    EXPECT_EQ (valueOf (*plugin, c.id), (float) c.defaultValue);

    EXPECT_EQ (plugin->valueToText (c.id, c.probe), std::string (c.probeText));
    // Text that cannot be parsed gives -1, which lies outside 0..1 and so cannot match a probe by
    // accident.
    EXPECT_EQ ((float) plugin->textToValue (c.id, c.probeText).value_or (-1.0), (float) c.probe);
    // The default's own text reads back to the default.
    const auto defaultText = plugin->valueToText (c.id, c.defaultValue);
    // Checked before the optional is dereferenced. For Tone, the default must survive the trip
    // from 0.6 to text and back to the same float.
    ASSERT_TRUE (defaultText.has_value());
    EXPECT_EQ ((float) plugin->textToValue (c.id, *defaultText).value_or (-1.0), (float) c.defaultValue);
}

// Names each instance after its parameter, so a failure reads as Decay or Bypass instead of a
// number.
INSTANTIATE_TEST_SUITE_P (Each, ClapParameterInfo, ::testing::Range<size_t> (0, std::size (paramCases)),
                          [] (const auto& entry) { return std::string (paramCases[entry.param].name); });

TEST (ClapDescription, SwitchWordsBothStatesAndFloatsTheirGrid)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->valueToText (bypassId, 0.0), std::string ("Off"));
    EXPECT_EQ (plugin->textToValue (bypassId, "Off"), 0.0);
    EXPECT_EQ (plugin->valueToText (decayId, 0.5), std::string ("0.500"));
    // Four decimals go in and three come out: 0.1234 is worded as "0.123".
    EXPECT_EQ (plugin->valueToText (toneId, 0.1234), std::string ("0.123"));
}

TEST (ClapDescription, PortsConfigurationsLatencyAndTail)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);

    // The same checks run for both directions, each expecting a single main stereo port.
    for (const bool input : { true, false })
    {
        SCOPED_TRACE (input ? "input" : "output");
        const auto ports = plugin->audioPorts (input);
        ASSERT_EQ (ports.size(), 1u);
        EXPECT_EQ (ports[0].channel_count, 2u);
        EXPECT_NE (ports[0].flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        EXPECT_STREQ (ports[0].port_type, CLAP_PORT_STEREO);
        // The pairing has to hold both ways: the input names the output's id and the output names
        // the input's. This is how a host knows that it may pass one buffer for both.
        EXPECT_EQ (ports[0].in_place_pair, plugin->audioPorts (! input)[0].id);
    }

    const auto configs = plugin->audioPortsConfigs();
    ASSERT_EQ (configs.size(), 2u);
    EXPECT_EQ (configs[0].id, 0u);
    EXPECT_EQ (configs[0].main_input_channel_count, 2u);
    EXPECT_EQ (configs[0].main_output_channel_count, 2u);
    EXPECT_EQ (configs[1].id, 1u);
    EXPECT_EQ (configs[1].main_input_channel_count, 1u);
    EXPECT_EQ (configs[1].main_output_channel_count, 1u);

    // Selected while inactive, when the change is allowed. One selection must switch input and
    // output together to mono.
    ASSERT_TRUE (plugin->selectAudioPortsConfig (1));
    EXPECT_EQ (plugin->audioPorts (true).at (0).channel_count, 1u);
    EXPECT_EQ (plugin->audioPorts (false).at (0).channel_count, 1u);
    // 7 is not among the listed ids 0 and 1.
    EXPECT_FALSE (plugin->selectAudioPortsConfig (7));

    // Activated only after the configuration was chosen; the refusal below depends on this active
    // state.
    ASSERT_TRUE (plugin->activate (48000.0, 1, 512));
    // Straight to the plug-in: this host itself never selects while active.
    const auto* portsConfig = static_cast<const kr9_clap_plugin_audio_ports_config_t*> (plugin->extension (KR9_CLAP_EXT_AUDIO_PORTS_CONFIG));
    ASSERT_NE (portsConfig, nullptr);
    // Configuration 0 exists, so being active is the only reason left to refuse it.
    EXPECT_FALSE (portsConfig->select (plugin->raw(), 0)) << "selected while active";
    EXPECT_EQ (plugin->latency(), 0u);

    // The pedal's tail rule at the default decay, in samples of this rate.
    const auto tail = plugin->tail();
    ASSERT_TRUE (tail.has_value());
    // The tail is a whole number of samples while seconds times rate need not be, so a difference
    // of up to one sample is accepted, whichever way it was rounded.
    EXPECT_NEAR ((double) *tail, (double) kr9TailSeconds (0.5f) * 48000.0, 1.0);
}
