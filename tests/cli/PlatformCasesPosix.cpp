// The cases that only POSIX systems have: a render ended by a signal, a file
// system that fills, and a file its owner may not read. Windows has none of
// these in the same form (PlatformCasesWindows.cpp holds its own cases).

#include "CliFixture.h"
#include "PlatformCases.h"

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kr9clitest
{
// A path is written with forward slashes only.
std::vector<PathSpelling> pathSpellings()
{
    return { { "AsItIs", [] (const std::string& path) { return path; } } };
}

std::vector<std::string> pluginHelp()
{
    return { "(VST3, LV2 or CLAP)", "--plugin PATH The .vst3 or .lv2 bundle or .clap file to load",
             "in ~/.vst3, /usr/local/lib/vst3, /usr/lib/vst3, else the first KR-9 Reverb.clap along CLAP_PATH, in ~/.clap, /usr/lib/clap",
             "VST3, LV2 and CLAP, with its version" };
}

namespace
{
constexpr double rate = 48000.0;

using UnreadableInput = CliTest;

TEST_F (UnreadableInput, IsRefused)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";

    writeAudio (file ("locked.wav"), impulse (2, 48000.0, 100), "wav", 16);
    ASSERT_EQ (::chmod (path ("locked.wav").c_str(), 0), 0);

    const auto run = runKr9 ({ "render", path ("locked.wav"), path ("out.wav"), "--plugin", builtBundle() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_NE (run.err.find ("cannot read"), std::string::npos) << run.err;
    EXPECT_EQ (listing(), (std::vector<std::string> { "locked.wav" }));
}

// Waits until the child holds a file open in `folder`: the output being written.
bool waitForOpenOutput (pid_t child, const juce::File& folder)
{
    const auto prefix = folder.getFullPathName() + "/";

    for (int attempt = 0; attempt < 10000; ++attempt)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/" + juce::String (child) + "/fd"), false, "*", juce::File::findFiles))
        {
            char target[4096] {};
            const auto length = ::readlink (entry.getFile().getFullPathName().toRawUTF8(), target, sizeof (target) - 1);

            if (length > 0 && juce::String (target).startsWith (prefix) && ! juce::String (target).endsWith ("long.wav"))
                return true;
        }

        ::usleep (1000);
    }

    return false;
}

class KilledRender : public CliTest, public ::testing::WithParamInterface<int>
{
};

// However the render ends, no partial file is left in the output's folder.
TEST_P (KilledRender, LeavesNothingBehind)
{
    writeAudio (file ("long.wav"), impulse (2, rate, 48000 * 60), "wav", 16);
    std::string program = KR9_CLI_PATH, bundle = builtBundle(), in = path ("long.wav"), out = path ("out.wav");
    std::string command = "render", pluginOption = "--plugin", blockOption = "--block", block = "1";
    char* argv[] { program.data(), command.data(), in.data(), out.data(), pluginOption.data(), bundle.data(),
                   blockOption.data(), block.data(), nullptr };

    pid_t child = 0;
    ASSERT_EQ (posix_spawn (&child, argv[0], nullptr, nullptr, argv, environ), 0);
    const bool writing = waitForOpenOutput (child, directory);

    ::kill (child, GetParam());
    int status = 0;
    waitpid (child, &status, 0);

    ASSERT_TRUE (writing) << "kr9 was never seen writing its output";
    EXPECT_FALSE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    EXPECT_EQ (listing(), (std::vector<std::string> { "long.wav" }));
}

INSTANTIATE_TEST_SUITE_P (Signals, KilledRender, ::testing::Values (SIGINT, SIGTERM, SIGKILL),
                          [] (const auto& signal) { return std::string (sigabbrev_np (signal.param)); });

using FullDisk = CliTest;

// A render that cannot fit is refused before it writes, not half-way. The
// small file system is a tmpfs in a mount namespace of the run's own.
TEST_F (FullDisk, RefusesBeforeWriting)
{
    writeAudio (file ("in.wav"), impulse (2, rate, 48000), "wav", 16);
    const auto small = file ("small");
    ASSERT_TRUE (small.createDirectory());

    const auto script = file ("run.sh");
    script.replaceWithText ("mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 77\n"
                            "\"$2\" render \"$3\" \"$1/out.wav\" --plugin \"$4\" --tail 5 2>\"$5\"\n"
                            "status=$?\n"
                            "ls -A \"$1\" >\"$6\"\n"
                            "exit $status\n",
                            false, false, "\n");
    const auto quoted = [] (const juce::String& text) { return " '" + text + "'"; };
    const auto command = "timeout 60 unshare -rm sh" + quoted (script.getFullPathName()) + quoted (small.getFullPathName()) + quoted (KR9_CLI_PATH)
                         + quoted (path ("in.wav")) + quoted (builtBundle()) + quoted (path ("err.txt")) + quoted (path ("left.txt")) + " 2>/dev/null";
    const int status = WEXITSTATUS (std::system (command.toRawUTF8()));

    if (status == 77 || ! file ("err.txt").exists())
        GTEST_SKIP() << "cannot mount a small file system here (status " << status << ")";

    EXPECT_EQ (status, 1);
    const auto err = file ("err.txt").loadFileAsString();
    EXPECT_TRUE (err.startsWith ("kr9: not enough free space for")) << err;
    EXPECT_EQ (file ("left.txt").loadFileAsString(), "");
}
} // namespace
} // namespace kr9clitest
