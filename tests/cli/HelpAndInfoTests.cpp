#include "CliFixture.h"

namespace kr9clitest
{
namespace
{
bool contains (const std::string& text, const std::string& part)
{
    return text.find (part) != std::string::npos;
}

class Help : public ::testing::TestWithParam<std::vector<std::string>>
{
};

TEST_P (Help, ListsEveryCommandAndOption)
{
    const auto run = runKr9 (GetParam());
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.err, "");

    for (const char* part : { "kr9 info [BUNDLE]", "kr9 render IN OUT", "kr9 impulse OUT.wav", "kr9 demo OUT.wav", "--decay X", "--tone X",
                              "--level X", "--bypass", "--block N", "--tail auto|SECONDS", "--rate R", "--plot OUT.png", "--plugin PATH" })
        EXPECT_TRUE (contains (run.out, part)) << "missing '" << part << "' in:\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P (Spellings, Help,
                          ::testing::Values (std::vector<std::string> { "--help" }, std::vector<std::string> { "-h" },
                                             std::vector<std::string> { "help" }, std::vector<std::string> { "render", "--help" }));

class Info : public ::testing::TestWithParam<bool>
{
};

// What a host sees, whether the bundle comes as BUNDLE or with --plugin.
TEST_P (Info, DescribesThePlugin)
{
    const auto run = GetParam() ? runKr9 ({ "info", builtBundle() }) : runKr9 ({ "info", "--plugin", builtBundle() });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.err, "");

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
    };

    for (const char* part : expectedParts)
        EXPECT_TRUE (contains (run.out, part)) << "missing '" << part << "' in:\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P (BundleGiven, Info, ::testing::Values (true, false),
                          [] (const auto& testCase) { return testCase.param ? "AsArgument" : "WithPluginOption"; });
} // namespace
} // namespace kr9clitest
