// The factory presets' VST3 files loaded as a VST3 host loads a preset (the
// framework's hosting, VST3PluginFormat::setStateFromVSTPresetFile) into the
// built plug-in: the table's values and its sound, bit for bit.

#include "../common/ControlValues.h"
#include "../common/BlockRender.h"
#include "../common/StereoSignals.h"
#include "HostedFixture.h"
#include "PresetFiles.h"

using namespace kr9test;

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
// The order matters: the sound test pairs entry i here with entry i of its own values array.
const char* const pedalIds[] { "decay", "tone", "level", "bypass" };

// The framework hands a plug-in's client to the visitor method for its format. A plug-in that is
// not VST3 never reaches visitVST3Client, so loaded stays false and the result reads the same as a
// refused file.
bool loadPresetFile (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        explicit Visitor (const juce::MemoryBlock& f) : file (f) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (file); }
        const juce::MemoryBlock& file;
        bool loaded = false;
    } visitor (file);
    plugin.getExtensions (visitor);
    return visitor.loaded;
}

// A fatal ASSERT needs a function returning void, so a failed read is only recorded here and the
// caller goes on with whatever the block holds.
juce::MemoryBlock fileData (const juce::File& file)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
    return data;
}

class HostedFactoryPreset : public ::testing::TestWithParam<kr9::FactoryPreset> {};
} // namespace

TEST_P (HostedFactoryPreset, LoadsToItsValuesAndSound)
{
    const auto& preset = GetParam();
    auto loaded = kr9test::loadBuiltBundle (sampleRate, blockSize);
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;
    plugin.prepareToPlay (sampleRate, blockSize);
    ASSERT_TRUE (loadPresetFile (plugin, fileData (kr9presettest::vst3PresetFile (preset))));

    // The table's values go through rawValueFor first, because the comparison below is exact: an
    // unsnapped value could differ from the plug-in's in its last bits.
    const Controls expected { rawValueFor (preset.decay), rawValueFor (preset.tone), rawValueFor (preset.level), 0.0f };
    const float values[] { expected.decay, expected.tone, expected.level, expected.bypass };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (kr9test::valueOf (plugin, pedalIds[i]), values[i]) << pedalIds[i];

    const auto input = stereoImpulse ((int) sampleRate);
    EXPECT_EQ (firstDifference (renderInBlocks (plugin, input, blockSize), literalRender (input, sampleRate, expected)), "");
}

INSTANTIATE_TEST_SUITE_P (Table, HostedFactoryPreset, ::testing::ValuesIn (kr9::factoryPresets), presetCaseName);

// A preset of another plug-in, and one whose state is not the pedal's, change
// nothing in the host.
TEST (HostedFactoryPreset, ForeignOrDamagedFilesChangeNothing)
{
    auto loaded = kr9test::loadBuiltBundle (sampleRate, blockSize);
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;
    plugin.prepareToPlay (sampleRate, blockSize);

    const auto good = fileData (kr9presettest::vst3PresetFile (kr9::factoryPresets[0]));
    // The header is 4 bytes of magic, 4 of version, 32 of class ID and 8 of list offset. Byte 8 is
    // therefore the first character of the class ID, and byte 48 the first byte of the state
    // behind the header.
    auto otherClass = good;
    static_cast<char*> (otherClass.getData())[8] = 'B';
    auto damagedState = good;
    static_cast<char*> (damagedState.getData())[48] = 'X'; // the state's container magic

    // Both files go into the same instance, one after the other, and the load's result is dropped:
    // what counts is that the controls still hold the values expected of a new instance.
    for (const auto* file : { &otherClass, &damagedState })
    {
        loadPresetFile (plugin, *file);
        EXPECT_EQ (kr9test::valueOf (plugin, "decay"), 0.5f);
        EXPECT_EQ (kr9test::valueOf (plugin, "tone"), 0.6f);
        EXPECT_EQ (kr9test::valueOf (plugin, "level"), 0.5f);
    }
}
