// kr9 render --preset: a factory preset by name or key, or a .vstpreset
// file, under the knob options, rendered bit for bit as the engine renders
// those values; files that hold no preset of the pedal are refused with one
// line and nothing written.

#include "CliFixture.h"

#include "../common/CaseName.h"

#include "FactoryPresets.h"
#include "VstPresetFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kr9clitest
{
namespace
{
// Compares without tolerance: one sample off by the last bit fails the channel. The channel counts
// are asserted first because the loop indexes both sides by the expected count.
void expectSameSamples (const Audio& expected, const Audio& actual)
{
    ASSERT_EQ (expected.channels.size(), actual.channels.size());
    for (size_t ch = 0; ch < expected.channels.size(); ++ch)
        EXPECT_TRUE (expected.channels[ch] == actual.channels[ch]) << "channel " << ch << " differs";
}

// The files are named after the preset's display name, not its key: "Dark Wash.vstpreset", not
// "dark-wash.vstpreset".
juce::File presetFile (const kr9::FactoryPreset& preset)
{
    return juce::File (KR9_VST3_PRESET_FOLDER).getChildFile (juce::String (preset.name) + ".vstpreset");
}

// Gives each test its own in.wav, lets it render that to out.wav with chosen options, and compares
// the result with the engine run directly on the same input.
class PresetRender : public CliTest
{
protected:
    static constexpr double rate = 44100.0;
    // Goes both into the --tail option and into the expected length, so the two cannot drift
    // apart.
    static constexpr double tailSeconds = 0.3;

    void SetUp() override
    {
        CliTest::SetUp();
        writeAudio (file ("in.wav"), impulse (2, rate, 1000, 5, 0.8f), "wav", 32);
    }

    // The options come last on the command line, after the files, the plug-in and the tail.
    // Without a second argument the built VST3 bundle is used.
    RunResult render (const std::vector<std::string>& options, const std::string& plugin = builtBundle())
    {
        std::vector<std::string> arguments { "render", path ("in.wav"), path ("out.wav"), "--plugin", plugin, "--tail",
                                             juce::String (tailSeconds).toStdString() };
        arguments.insert (arguments.end(), options.begin(), options.end());
        return runKr9 (arguments);
    }

    // A failed assertion leaves only this helper, not the calling test, so a caller's loop goes on
    // to its next case.
    void expectRendered (const RunResult& run, const Settings& settings)
    {
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (run.err, "");
        // The input is read back from disk so that the engine gets the samples kr9 was given.
        const auto dry = readAudio (file ("in.wav"));
        const auto wet = readAudio (file ("out.wav"));
        ASSERT_TRUE (dry.has_value() && wet.has_value());
        // The output is the input plus the tail: 0.3 s at 44100 Hz adds 13230 frames. Rounding
        // keeps a product just below a whole number from losing a frame.
        expectSameSamples (engineOutput (*dry, settings, dry->length() + (juce::int64) std::llround (tailSeconds * rate)), *wet);
    }
};

Settings settingsOf (const kr9::FactoryPreset& preset) { return { preset.decay, preset.tone, preset.level, false }; }

class EachFactoryPreset : public PresetRender, public ::testing::WithParamInterface<kr9::FactoryPreset>
{
};

// Three ways to choose one preset must give the same samples. The key is passed in upper case, as
// "DARK-WASH", so this also requires that its lookup ignores case.
TEST_P (EachFactoryPreset, RendersItsValuesByNameKeyAndFile)
{
    const auto& preset = GetParam();
    for (const auto& chosen : std::vector<std::string> { preset.name, juce::String (preset.key).toUpperCase().toStdString(),
                                                         presetFile (preset).getFullPathName().toStdString() })
    {
        // All three choices fail at the same lines in the helpers, so the trace tells which one it
        // was.
        SCOPED_TRACE (chosen);
        expectRendered (render ({ "--preset", chosen }), settingsOf (preset));
    }
}

// Keys such as "dark-wash" hold hyphens, which GoogleTest does not accept in test names, hence
// caseName.
INSTANTIATE_TEST_SUITE_P (Table, EachFactoryPreset, ::testing::ValuesIn (kr9::factoryPresets),
                          [] (const auto& entry) { return kr9test::caseName (entry.param.key); });

TEST_F (PresetRender, KnobOptionsWinOverThePreset)
{
    // The result is dereferenced unchecked, so the key must exist in the factory table. Only decay
    // is taken from the preset here, as tone and level are overridden.
    const auto& preset = *kr9::findFactoryPreset ("dark-wash");
    // Before or after the preset on the command line alike.
    expectRendered (render ({ "--tone", "0.9", "--preset", "Dark Wash", "--level", "0.1" }), { preset.decay, 0.9f, 0.1f, false });
}

// The same preset through the other formats' builds.
TEST_F (PresetRender, AppliesThroughLv2AndClap)
{
    const auto& preset = *kr9::findFactoryPreset ("bright-plate");
    // Both builds are held to the same engine output as the VST3 bundle.
    for (const std::string plugin : { KR9_LV2_BUNDLE_PATH, KR9_CLAP_FILE })
    {
        SCOPED_TRACE (plugin);
        expectRendered (render ({ "--preset", presetFile (preset).getFullPathName().toStdString() }, plugin), settingsOf (preset));
    }
}

// A preset a VST3 host saved through the framework's client.
TEST_F (PresetRender, ReadsAHostsSavedPreset)
{
    // The numbers are the values stored in the fixture file and must change together with it.
    expectRendered (render ({ "--preset", std::string (KR9_STATE_FIXTURES) + "/long-dark.vstpreset" }), { 0.93f, 0.12f, 0.8f, false });
}

// Values out of range or off the steps are clamped and snapped, as the
// plug-in takes them in every format.
TEST_F (PresetRender, ClampsAndSnapsAFilesValues)
{
    // Decay 1.7 is clamped to 1.0 and tone -3 to 0.0. Level 0.12345 is in range, so it tests the
    // snapping alone, with onPluginGrid giving the expected step.
    juce::MemoryBlock state;
    const auto document = juce::parseXML ("<PARAMS><PARAM id=\"decay\" value=\"1.7\"/><PARAM id=\"tone\" value=\"-3\"/>"
                                          "<PARAM id=\"level\" value=\"0.12345\"/></PARAMS>");
    // Wraps the XML in JUCE's binary state form, which writeVstPreset then packs into a preset
    // file.
    juce::AudioProcessor::copyXmlToBinary (*document, state);
    const auto* bytes = static_cast<const unsigned char*> (state.getData());
    const auto preset = kr9::writeVstPreset ({ bytes, bytes + state.getSize() }, "Too Far");
    ASSERT_TRUE (file ("far.vstpreset").replaceWithData (preset.data(), preset.size()));

    expectRendered (render ({ "--preset", path ("far.vstpreset") }), { 1.0f, 0.0f, onPluginGrid (0.12345f), false });
}

struct Refusal
{
    const char* name;
    // Takes the bytes by value, so each case damages its own copy.
    std::function<std::vector<unsigned char> (std::vector<unsigned char>)> make; // from a good file's bytes
    const char* says;
};

void PrintTo (const Refusal& c, std::ostream* os) { *os << c.name; }

// The offset is not checked, so it must lie inside the file.
std::vector<unsigned char> withByte (std::vector<unsigned char> file, size_t at, unsigned char value)
{
    file[at] = value;
    return file;
}

// In a .vstpreset file the version starts at byte 4, low byte first, so writing 2 there gives
// "version 2". The plug-in's class ID starts at byte 8, and the OtherPlugin case works only while
// the good file does not have 'F' there. NoPedalSettings is a properly built preset file whose
// state holds no parameters.
const Refusal refusals[] {
    { "Truncated", [] (auto file) { file.resize (file.size() / 2); return file; }, "cut short or damaged" },
    { "OtherPlugin", [] (auto file) { return withByte (file, 8, 'F'); }, "for another plug-in" },
    { "LaterVersion", [] (auto file) { return withByte (file, 4, 2); }, "later format (version 2)" },
    { "NotAPreset", [] (auto) { return std::vector<unsigned char> { 'R', 'I', 'F', 'F', 0, 0 }; }, "not a VST3 preset file" },
    { "NoPedalSettings", [] (auto) { return kr9::writeVstPreset ({ 'V', 'C', '2', '!', 0, 0, 0, 0 }, "Other"); }, "holds no settings of the KR-9 Reverb" },
};

class RefusedPresetFile : public PresetRender, public ::testing::WithParamInterface<Refusal>
{
};

// Damages the first factory preset's file in one way per case and renders with it. The listing at
// the end shows that neither out.wav nor a partial file was left.
TEST_P (RefusedPresetFile, SaysWhyInOneLineAndWritesNothing)
{
    juce::MemoryBlock good;
    ASSERT_TRUE (presetFile (kr9::factoryPresets[0]).loadFileAsData (good));
    const auto* bytes = static_cast<const unsigned char*> (good.getData());
    const auto bad = GetParam().make ({ bytes, bytes + good.getSize() });
    ASSERT_TRUE (file ("bad.vstpreset").replaceWithData (bad.data(), bad.size()));

    const auto run = render ({ "--preset", path ("bad.vstpreset") });
    EXPECT_EQ (run.exitCode, 1);
    // The text after the first "': " is taken from the message itself, so this line checks only
    // the prefix and the path; the next one checks the reason.
    EXPECT_EQ (run.err, "kr9: '" + path ("bad.vstpreset") + "': " + run.err.substr (run.err.find ("': ") + 3));
    EXPECT_NE (run.err.find (GetParam().says), std::string::npos) << run.err;
    EXPECT_EQ (std::count (run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ (listing(), (std::vector<std::string> { "bad.vstpreset", "in.wav" }));
}

INSTANTIATE_TEST_SUITE_P (Cases, RefusedPresetFile, ::testing::ValuesIn (refusals),
                          [] (const auto& entry) { return std::string (entry.param.name); });

// An unknown name exits with 2, where an unusable preset file exits with 1. The message is
// compared whole, so adding, renaming or reordering factory presets means changing it here too.
TEST_F (PresetRender, AnUnknownNameGetsTheKnownNames)
{
    const auto run = render ({ "--preset", "Huge Hall" });
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_EQ (run.err, "kr9: no factory preset is named 'Huge Hall'; they are: Tight Slap, Small Room, Warm Chamber, Medium Room, "
                        "Bright Plate, Long Hall, Dark Wash, Cathedral (or give a .vstpreset file)\n");
    EXPECT_EQ (listing(), std::vector<std::string> { "in.wav" });
}
} // namespace
} // namespace kr9clitest
