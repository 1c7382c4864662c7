/*
 * Runs the kr9 program with help, version and info arguments through runKr9 and checks its exit
 * code and what it prints. Help and info are compared by fragments, so their layout may change
 * around the expected phrases, while the version line must match to the last character. The help
 * cases come from a table that gives the phrases a command must print and those it must not, and
 * the plug-in phrases come from pluginHelp(), which differs by platform.
 */
#include "CliFixture.h"
#include "PlatformCases.h"

namespace kr9clitest
{
namespace
{
// A case-sensitive match anywhere in the text, so "--decay" among the phrases not shown also rules
// out "--decay X".
bool contains (const std::string& text, const std::string& part)
{
    return text.find (part) != std::string::npos;
}

// One run of kr9: the output must hold every phrase in shown and none in notShown.
struct HelpCase
{
    // Ends the GoogleTest name, so it must be unique in the table and hold only letters, digits
    // and underscores.
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> shown, notShown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HelpCase.
void PrintTo (const HelpCase& c, std::ostream* os) { *os << c.name; }

// Must stay above helpCases, which copies it during start-up in order of definition. Only the info
// entry includes "Usage: ", so the full help has to list that command first.
const std::vector<std::string> everything { "Usage: kr9 info [BUNDLE]", "kr9 render IN OUT", "kr9 impulse OUT.wav", "kr9 demo OUT.wav",
                                            "--preset NAME|FILE", "--decay X", "--tone X", "--level X", "--bypass", "--block N",
                                            "--tail auto|SECONDS", "--rate R", "--plot OUT.png", "--seconds S", "--plugin PATH", "--version" };

// The program's help lists every command and option; a command's help shows
// that command's usage and options and no other command's.
const HelpCase helpCases[] {
    { "Long", { "--help" }, everything, {} },
    { "Short", { "-h" }, everything, {} },
    { "Word", { "help" }, everything, {} },
    { "Info", { "info", "--help" }, { "Usage: kr9 info [BUNDLE]", "--plugin PATH" }, { "--decay", "--rate", "kr9 render", "--preset" } },
    { "Render", { "render", "--help" },
      { "Usage: kr9 render IN OUT", "--plugin PATH", "--preset NAME|FILE", "--decay X", "--tone X", "--level X", "--bypass", "--block N", "--tail auto|SECONDS" },
      { "--rate", "--plot", "--seconds", "kr9 impulse" } },
    { "RenderAfterItsArguments", { "render", "in.wav", "out.wav", "-h" }, { "Usage: kr9 render IN OUT" }, { "kr9 impulse" } },
    { "Impulse", { "impulse", "--help" }, { "Usage: kr9 impulse OUT.wav", "--preset NAME|FILE", "--decay X", "--rate R", "--plot OUT.png" }, { "--seconds" } },
    { "Demo", { "demo", "--help" }, { "Usage: kr9 demo OUT.wav", "--rate R", "--seconds S" }, { "--plugin", "--decay", "--preset" } },
};

class Help : public ::testing::TestWithParam<HelpCase>
{
};

TEST_P (Help, ShowsItsCommandsAndOptions)
{
    const auto run = runKr9 (GetParam().arguments);
    // Stops here on failure, so a run that broke is not also reported as a list of missing
    // phrases.
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.err, "");

    for (const auto& part : GetParam().shown)
        EXPECT_TRUE (contains (run.out, part)) << "missing '" << part << "' in:\n" << run.out;
    for (const auto& part : GetParam().notShown)
        EXPECT_FALSE (contains (run.out, part)) << "unexpected '" << part << "' in:\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P (Cases, Help, ::testing::ValuesIn (helpCases), [] (const auto& testCase) { return std::string (testCase.param.name); });

// What the platform's kr9 loads, and where it looks without --plugin.
TEST (PluginHelp, NamesThePluginsAndWhereItFindsThem)
{
    const auto run = runKr9 ({ "--help" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // Help text is wrapped and indented, so a phrase may run across lines. Splitting at spaces and
    // newlines, dropping the empty pieces and joining with one space turns "a\n   b" into "a b".
    auto words = juce::StringArray::fromTokens (run.out, " \n", "");
    words.removeEmptyStrings();
    const auto oneLine = words.joinIntoString (" ").toStdString();
    for (const auto& phrase : pluginHelp())
        EXPECT_TRUE (contains (oneLine, phrase)) << "missing '" << phrase << "' in:\n" << run.out;
}

// The first line is what help2man reads the name and version from.
TEST (Version, NamesTheProgramAndProduct)
{
    const auto run = runKr9 ({ "--version" });
    EXPECT_EQ (run.exitCode, 0) << run.err;
    // The closing newline counts, and a second line would fail.
    EXPECT_EQ (run.out, "kr9 (KR-9 Reverb) 1.0.0\n");
    EXPECT_EQ (run.err, "");
}

class Info : public ::testing::TestWithParam<bool>
{
};

// What a host sees, whether the bundle comes as BUNDLE or with --plugin.
TEST_P (Info, DescribesThePlugin)
{
    const auto run = GetParam() ? runKr9 ({ "info", builtBundle() }) : runKr9 ({ "info", "--plugin", builtBundle() });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.err, "");

    // Spaces and newlines in these parts are deliberate: "mono, stereo\n" fails if another layout
    // follows, while "1.40" accepts further digits.
    const char* expectedParts[] {
        "KR-9 Reverb 1.0.0 by Quelmar Pedals",
        "VST3, category Fx",
        "\"Input\" (stereo by default)",
        "\"Output\" (stereo by default)",
        "layouts    mono, stereo\n",
        "latency    0 samples",
        "tail       1.40",
        "parameters (5):",
        "  1  Decay     0.000 .. 1.000    default 0.500",
        "  2  Tone      0.000 .. 1.000    default 0.600",
        "  3  Level     0.000 .. 1.000    default 0.500",
        "  4  Bypass    Off | On          default Off     switch\n",
        "  5  Bypass    ",
        "the host's bypass",
        "factory presets (kr9 render --preset NAME):\n",
        "  Tight Slap    Decay 0.000, Tone 0.800, Level 0.600  (tight-slap)\n",
        "  Cathedral     Decay 1.000, Tone 0.750, Level 0.550  (cathedral)\n",
    };

    for (const char* part : expectedParts)
        EXPECT_TRUE (contains (run.out, part)) << "missing '" << part << "' in:\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P (BundleGiven, Info, ::testing::Values (true, false),
                          [] (const auto& testCase) { return testCase.param ? "AsArgument" : "WithPluginOption"; });
} // namespace
} // namespace kr9clitest
