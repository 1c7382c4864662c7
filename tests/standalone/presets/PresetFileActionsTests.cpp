// What the app's Presets menu does, in process on the processor: a factory
// preset, a .vstpreset opened (the factory files, a VST3 host's own) or
// saved (read back as the VST3 preset format), and files that hold no preset
// of the pedal refused with one line and the values kept.

#include "../../common/CaseName.h"
#include "../../common/ControlValues.h"

#include "PluginProcessor.h"
#include "VstPresetFile.h"
#include "presets/PresetFileActions.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Values = std::array<float, 4>;

// Reads the live raw values in the order decay, tone, level, bypass. The overload below fills its
// array in the same order, so the two can be compared with one exact equality.
Values valuesOf (Kr9Processor& processor)
{
    Values values {};
    const char* const ids[] { "decay", "tone", "level", "bypass" };
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.parameters.getRawParameterValue (ids[i])->load();
    return values;
}

// The values a processor must hold once the preset is loaded. Bypass is expected at 0, so a loaded
// preset has to come up with the pedal on.
Values valuesOf (const kr9::FactoryPreset& preset)
{
    return { kr9test::rawValueFor (preset.decay), kr9test::rawValueFor (preset.tone), kr9test::rawValueFor (preset.level), 0.0f };
}

// The file is found by the preset's display name, so a preset renamed in the table needs its file
// renamed to match.
juce::File factoryFile (const kr9::FactoryPreset& preset)
{
    return juce::File (KR9_VST3_PRESET_FOLDER).getChildFile (juce::String (preset.name) + ".vstpreset");
}

// A folder of the test's own. TemporaryFile supplies just an unused name, which the constructor
// turns into a directory. The destructor's body runs before the member is destroyed, so the folder
// and its contents are gone by the time TemporaryFile does its own cleanup.
struct Scratch
{
    juce::TemporaryFile folder;
    Scratch() { folder.getFile().createDirectory(); }
    ~Scratch() { folder.getFile().deleteRecursively(); }
    juce::File file (const char* name) const { return folder.getFile().getChildFile (name); }
};

class AppFactoryPreset : public ::testing::TestWithParam<kr9::FactoryPreset> {};
} // namespace

TEST_P (AppFactoryPreset, FromTheMenuAndFromItsFileGivesItsValues)
{
    Kr9Processor fromMenu;
    kr9app::loadFactoryPreset (fromMenu.parameters, GetParam());
    EXPECT_EQ (valuesOf (fromMenu), valuesOf (GetParam()));

    // A second, fresh processor, so that values left by the menu's path cannot make the file's
    // path pass.
    Kr9Processor fromFile;
    const auto opened = kr9app::openPresetFile (fromFile.parameters, factoryFile (GetParam()));
    ASSERT_TRUE (opened.ok) << opened.problem;
    EXPECT_EQ (opened.name, GetParam().name);
    EXPECT_EQ (valuesOf (fromFile), valuesOf (GetParam()));
}

// The key goes through caseName because GoogleTest takes only letters, digits and underscores in a
// case's name, and each name must be unique.
INSTANTIATE_TEST_SUITE_P (Table, AppFactoryPreset, ::testing::ValuesIn (kr9::factoryPresets),
                          [] (const auto& entry) { return kr9test::caseName (entry.param.key); });

TEST (AppPresetFile, OpensAVst3HostsPresetUnderItsFileName)
{
    Kr9Processor processor;
    const auto opened = kr9app::openPresetFile (processor.parameters, juce::File (KR9_STATE_FIXTURES).getChildFile ("long-dark.vstpreset"));
    ASSERT_TRUE (opened.ok) << opened.problem;
    EXPECT_EQ (opened.name, "long-dark");
    EXPECT_EQ (valuesOf (processor), (Values { kr9test::rawValueFor (0.93f), kr9test::rawValueFor (0.12f), kr9test::rawValueFor (0.8f), 0.0f }));
}

// Saved as the factory files are written (the VST3 preset format, the
// processor's own state in it), under the file's name, and opened again.
TEST (AppPresetFile, SavesTheSettingAndOpensItAgain)
{
    Scratch scratch;
    Kr9Processor source;
    // Two values are moved away from what a new processor holds, bypass among them, so the
    // comparison at the end fails if the file did not carry them.
    source.parameters.getParameter ("decay")->setValueNotifyingHost (0.777f);
    source.parameters.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    const auto file = scratch.file ("My Sound.vstpreset");
    // An empty string means success; anything else is the problem in words.
    ASSERT_EQ (kr9app::savePresetFile (source, file), "");

    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));
    // The saved bytes are read with the format's own reader first, so a mistake shared by saving
    // and opening in the app cannot hide itself.
    const auto reading = kr9::readVstPreset (static_cast<const unsigned char*> (saved.getData()), saved.getSize());
    ASSERT_TRUE (reading.preset.has_value()) << reading.problem;
    EXPECT_EQ (reading.preset->name, "My Sound");
    juce::MemoryBlock state;
    source.getStateInformation (state);
    // The state is asked for again after saving and must match byte for byte, so
    // getStateInformation has to give the same bytes each time while no parameter changes.
    EXPECT_EQ (reading.preset->componentState, std::vector<unsigned char> (static_cast<const unsigned char*> (state.getData()),
                                                                            static_cast<const unsigned char*> (state.getData()) + state.getSize()));

    Kr9Processor restored;
    const auto opened = kr9app::openPresetFile (restored.parameters, file);
    ASSERT_TRUE (opened.ok) << opened.problem;
    EXPECT_EQ (opened.name, "My Sound");
    EXPECT_EQ (valuesOf (restored), valuesOf (source));

    // The parent folder does not exist, so saving has to report a problem.
    EXPECT_NE (kr9app::savePresetFile (source, scratch.file ("no such folder/x.vstpreset")), "");
}

TEST (AppPresetFile, ADamagedOrForeignFileIsRefusedInOneLineWithNothingChanged)
{
    juce::MemoryBlock good;
    ASSERT_TRUE (factoryFile (kr9::factoryPresets[0]).loadFileAsData (good));
    // Each edit works on its own copy of the good file, so a row has just the one fault it is
    // named for.
    const auto edited = [&] (std::function<void (juce::MemoryBlock&)> edit)
    {
        auto copy = good;
        edit (copy);
        return copy;
    };
    struct Row
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* says;
    };
    // In the VST3 preset header the version starts at byte 4, the class ID at byte 8, and the data
    // follows at byte 48. Byte 10 therefore changes the ID, and 48 + 8 + 40 = 96 changes the state
    // while leaving the header whole.
    const Row rows[] {
        { "Truncated", edited ([] (auto& b) { b.setSize (b.getSize() - 30); }), "cut short" },
        { "OtherPlugin", edited ([] (auto& b) { static_cast<char*> (b.getData())[10] = '0'; }), "another plug-in" },
        { "LaterVersion", edited ([] (auto& b) { static_cast<char*> (b.getData())[4] = 9; }), "later format" },
        { "NotAPreset", juce::MemoryBlock ("RIFF....WAVE", 12), "not a VST3 preset file" },
        { "StateOfAnotherPlugin", edited ([] (auto& b) { static_cast<char*> (b.getData())[48 + 8 + 40] = 'X'; }), "no settings of the KR-9 Reverb" },
    };

    Scratch scratch;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto file = scratch.file ("bad.vstpreset");
        ASSERT_TRUE (file.replaceWithData (row.bytes.getData(), row.bytes.getSize()));
        Kr9Processor processor;
        // The damaged files derive from preset 0 while the processor holds preset 5, so a load
        // applied in part before the refusal shows wherever the two presets differ.
        kr9app::loadFactoryPreset (processor.parameters, kr9::factoryPresets[5]);
        const auto before = valuesOf (processor);

        const auto opened = kr9app::openPresetFile (processor.parameters, file);
        EXPECT_FALSE (opened.ok);
        // The message has to open with the file's name in quotes, whatever the fault.
        EXPECT_TRUE (opened.problem.startsWith ("'bad.vstpreset': ")) << opened.problem;
        EXPECT_TRUE (opened.problem.contains (row.says)) << opened.problem;
        EXPECT_FALSE (opened.problem.containsAnyOf ("\r\n"));
        EXPECT_EQ (valuesOf (processor), before);
    }
}
