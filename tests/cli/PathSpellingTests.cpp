// Paths as players name them: folders and files with spaces and with letters
// beyond ASCII, for the input, the output, the plot, a preset file and the
// plug-in itself, in every way the platform lets a path be written. Each
// render is the engine's, bit for bit, and lands under the name given.

#include "CliFixture.h"
#include "PlatformCases.h"

#include "FactoryPresets.h"

#include <algorithm>

namespace kr9clitest
{
namespace
{
struct NamesCase
{
    const char* name;
    const char* folder;       // for everything below, in the test's folder
    const char* input;
    const char* output;
    const char* pluginFolder; // the built plug-in is copied in there
    bool clap;
};

void PrintTo (const NamesCase& c, std::ostream* os) { *os << c.name; }

// Each input in another of the formats kr9 reads, since each has its own
// reader: the codec libraries' read through the program's own streams.
const NamesCase namesCases[] {
    { "Spaces", "my renders, take 1", "dry take.wav", "wet take.wav", "plug ins", false },
    { "SpacesThroughClap", "my renders", "dry take.aiff", "wet take.wav", "plug ins", true },
    { "BeyondAscii", u8"Hallräume Šum", u8"Šum 音.flac", u8"Ausgabe ä 残響.wav", u8"Plug-ins é", false },
    { "BeyondAsciiThroughClap", u8"Hallräume", u8"Šum 音.ogg", u8"Ausgabe ä 残響.wav", u8"音 plug-ins", true },
};

class PathNames : public CliTest, public ::testing::WithParamInterface<NamesCase>
{
};

juce::File copiedPlugin (const juce::File& folder, bool clap)
{
    const juce::File built (clap ? KR9_CLAP_FILE : builtBundle());
    const auto copy = folder.getChildFile (built.getFileName());
    EXPECT_TRUE (folder.createDirectory());
    EXPECT_TRUE (clap ? built.copyFileTo (copy) : built.copyDirectoryTo (copy)) << copy.getFullPathName();
    return copy;
}

std::string utf8 (const juce::File& file) { return file.getFullPathName().toStdString(); }

TEST_P (PathNames, RenderImpulseAndPresetLandUnderTheirNames)
{
    const auto& c = GetParam();
    const auto folder = file (juce::String::fromUTF8 (c.folder));
    ASSERT_TRUE (folder.createDirectory());
    const auto plugin = copiedPlugin (file (juce::String::fromUTF8 (c.pluginFolder)), c.clap);
    const auto input = folder.getChildFile (juce::String::fromUTF8 (c.input));
    const auto output = folder.getChildFile (juce::String::fromUTF8 (c.output));
    const auto plot = output.withFileExtension ("png");
    const auto preset = folder.getChildFile (juce::String::fromUTF8 (u8"Voreinstellung ö.vstpreset"));
    const auto& dark = *kr9::findFactoryPreset ("dark-wash");
    ASSERT_TRUE (juce::File (KR9_VST3_PRESET_FOLDER).getChildFile (juce::String (dark.name) + ".vstpreset").copyFileTo (preset));
    const auto format = input.getFileExtension().substring (1);
    writeAudio (input, impulse (2, 44100.0, format == "ogg" ? 10000 : 1000, 5, 0.8f), format, format == "wav" ? 32 : 24);
    const auto dry = readAudio (input);
    ASSERT_TRUE (dry.has_value());

    for (const auto& spelling : pathSpellings())
    {
        SCOPED_TRACE (spelling.name);
        const auto spelled = [&spelling] (const juce::File& f) { return spelling.spell (utf8 (f)); };

        const auto render = runKr9 ({ "render", spelled (input), spelled (output), "--plugin", spelled (plugin), "--tail", "0.2",
                                      "--preset", spelled (preset) });
        ASSERT_EQ (render.exitCode, 0) << render.err;
        EXPECT_EQ (render.err, "");
        const auto wet = readAudio (output);
        ASSERT_TRUE (wet.has_value()) << utf8 (output);
        const auto expected = engineOutput (*dry, { dark.decay, dark.tone, dark.level, false }, dry->length() + 8820);
        for (size_t ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (expected.channels[ch] == wet->channels[ch]) << "channel " << ch << " differs from the engine's output";

        const auto response = runKr9 ({ "impulse", spelled (output), "--plugin", spelled (plugin), "--tail", "0.1", "--plot", spelled (plot) });
        ASSERT_EQ (response.exitCode, 0) << response.err;
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (plot).isValid()) << utf8 (plot);

        // A refusal names the file as it was given, readable.
        const auto absent = folder.getChildFile (juce::String::fromUTF8 (u8"fehlt ü.wav"));
        const auto refused = runKr9 ({ "render", spelled (absent), spelled (output), "--plugin", spelled (plugin) });
        EXPECT_EQ (refused.exitCode, 1);
        EXPECT_NE (refused.err.find (u8"fehlt ü.wav"), std::string::npos) << refused.err;

        EXPECT_TRUE (output.deleteFile() && plot.deleteFile());
        std::vector<std::string> left;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            left.push_back (entry.getFile().getFileName().toStdString());
        std::vector<std::string> kept { juce::String::fromUTF8 (c.input).toStdString(), preset.getFileName().toStdString() };
        std::sort (left.begin(), left.end());
        std::sort (kept.begin(), kept.end());
        EXPECT_EQ (left, kept) << "nothing but the input and the preset stays behind";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, PathNames, ::testing::ValuesIn (namesCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
} // namespace kr9clitest
