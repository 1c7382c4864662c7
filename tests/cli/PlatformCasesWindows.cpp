// The cases only Windows has: the standard folders hosts look in (Common
// Files' VST3 and CLAP, the user's own, CLAP_PATH split at ';'), paths
// written with backslashes, forward slashes or both, a render killed, and
// the refusal of LV2 bundles. Of the POSIX cases (PlatformCasesPosix.cpp),
// signals, mount namespaces and file modes have no counterpart here.

#include "CliFixture.h"
#include "PlatformCases.h"

#include <algorithm>

namespace kr9clitest
{
namespace
{
std::string withSlashes (std::string path, char from, char to)
{
    std::replace (path.begin(), path.end(), from, to);
    return path;
}

// Backslashes up to the file's folder, a forward slash before its name.
std::string mixed (const std::string& path)
{
    auto spelled = withSlashes (path, '/', '\\');
    const auto last = spelled.rfind ('\\');
    if (last != std::string::npos)
        spelled[last] = '/';
    return spelled;
}
} // namespace

std::vector<PathSpelling> pathSpellings()
{
    return { { "Backslashes", [] (const std::string& path) { return withSlashes (path, '/', '\\'); } },
             { "ForwardSlashes", [] (const std::string& path) { return withSlashes (path, '\\', '/'); } },
             { "Mixed", mixed } };
}

std::vector<std::string> pluginHelp()
{
    return { "(VST3 or CLAP; LV2 hosting is left out on Windows)", "--plugin PATH The .vst3 bundle or .clap file to load",
             "in %CommonProgramFiles%\\VST3 (C:\\Program Files\\Common Files\\VST3), %LOCALAPPDATA%\\Programs\\Common\\VST3, else the "
             "first KR-9 Reverb.clap along CLAP_PATH, in %CommonProgramFiles%\\CLAP, %LOCALAPPDATA%\\Programs\\Common\\CLAP",
             "VST3 and CLAP, with its version" };
}

namespace
{
struct FolderCase
{
    const char* name;
    const char* installedAt; // under Common Files ("common/"), the test's "Local" or its folder; nullptr: nothing installed
    bool clap;
};

// The user's %LOCALAPPDATA% and CLAP_PATH are the test's own folders. Common
// Files is the prefix's real one: Wine sets CommonProgramFiles afresh in
// every process it starts, whatever its parent passed, so the copies for
// those rows go in there and are removed after, one row at a time.
const FolderCase folderCases[] {
    { "CommonFilesVst3", "common/VST3", false },
    { "CommonFilesClap", "common/CLAP", true },
    { "UsersOwnVst3", "Local/Programs/Common/VST3", false },
    { "UsersOwnClap", "Local/Programs/Common/CLAP", true },
    { "AlongClapPath", u8"more plug-ins ü", true },
    { "NoneInstalled", nullptr, false },
};

juce::File under (const juce::File& root, const juce::String& relative)
{
    auto folder = root;
    for (const auto& part : juce::StringArray::fromTokens (relative, "/", ""))
        folder = folder.getChildFile (part);
    return folder;
}

// Removes the installed copy however the row ends.
struct InstalledCopy
{
    juce::File file;
    ~InstalledCopy() { file.isDirectory() ? file.deleteRecursively() : file.deleteFile(); }
};

using StandardFolders = CliTest;

// One test for all rows: the rows that install into Common Files would
// otherwise be seen by the others running beside them.
TEST_F (StandardFolders, InfoAndRenderFindTheCopyHostsWould)
{
    const juce::File common (juce::SystemStats::getEnvironmentVariable ("CommonProgramFiles", {}));
    ASSERT_TRUE (common.isDirectory()) << common.getFullPathName();
    for (const auto* standard : { "VST3/KR-9 Reverb.vst3", "CLAP/KR-9 Reverb.clap" })
        ASSERT_FALSE (under (common, standard).exists()) << "a copy is installed in this prefix: " << under (common, standard).getFullPathName();

    const auto local = file ("Local"), extra = file (juce::String::fromUTF8 (u8"more plug-ins ü"));
    const std::map<std::string, std::string> environment { { "LOCALAPPDATA", local.getFullPathName().toStdString() },
                                                           { "CLAP_PATH", path ("absent") + ";" + extra.getFullPathName().toStdString() } };
    writeAudio (file ("in.wav"), impulse (2, 48000.0, 480), "wav", 32);

    for (const auto& c : folderCases)
    {
        SCOPED_TRACE (c.name);

        if (c.installedAt == nullptr)
        {
            const auto run = runKr9 ({ "info" }, environment);
            EXPECT_EQ (run.exitCode, 1) << run.err;
            EXPECT_EQ (run.out, "");
            const auto folders = under (common, "VST3").getFullPathName() + ", " + under (local, "Programs/Common/VST3").getFullPathName()
                                 + ", " + file ("absent").getFullPathName() + ", " + extra.getFullPathName() + ", "
                                 + under (common, "CLAP").getFullPathName() + ", " + under (local, "Programs/Common/CLAP").getFullPathName();
            EXPECT_EQ (run.err, "kr9: no KR-9 Reverb.vst3 or .clap installed in " + folders.toStdString()
                                    + " (install it there or pass --plugin PATH)\n");
            continue;
        }

        const juce::String at = juce::String::fromUTF8 (c.installedAt);
        const auto folder = at.startsWith ("common/") ? under (common, at.fromFirstOccurrenceOf ("/", false, false)) : under (directory, at);
        const juce::File built (c.clap ? KR9_CLAP_FILE : builtBundle());
        const InstalledCopy installed { folder.getChildFile (built.getFileName()) };
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (c.clap ? built.copyFileTo (installed.file) : built.copyDirectoryTo (installed.file));

        const auto info = runKr9 ({ "info" }, environment);
        ASSERT_EQ (info.exitCode, 0) << info.err;
        EXPECT_NE (info.out.find ("bundle     " + installed.file.getFullPathName().toStdString() + "\n"), std::string::npos) << info.out;
        EXPECT_NE (info.out.find (c.clap ? "format     CLAP" : "VST3, category Fx"), std::string::npos) << info.out;

        const auto render = runKr9 ({ "render", path ("in.wav"), path ("out.wav"), "--tail", "0.01" }, environment);
        EXPECT_EQ (render.exitCode, 0) << render.err;
        EXPECT_TRUE (file ("out.wav").deleteFile());
    }
}

using KilledRender = CliTest;

// However the render ends, killed too, no partial file is left in the
// output's folder.
TEST_F (KilledRender, LeavesNothingBehind)
{
    writeAudio (file ("long.wav"), impulse (2, 48000.0, 48000 * 60), "wav", 16);
    const auto writing = [this] { return listing().size() > 1; };

    const auto run = runKr9 ({ "render", path ("long.wav"), path ("out.wav"), "--plugin", builtBundle(), "--block", "1" }, {}, 60.0, writing);

    ASSERT_TRUE (run.killed) << "kr9 was never seen writing its output: " << run.err;
    EXPECT_NE (run.exitCode, 0);
    EXPECT_EQ (listing(), (std::vector<std::string> { "long.wav" }));
}

using LeftOutLv2 = CliTest;

// A bundle of the format kr9.exe does not host is refused by name, in one line.
TEST_F (LeftOutLv2, IsRefusedInOneLine)
{
    ASSERT_TRUE (file ("KR-9 Reverb.lv2").createDirectory());
    file ("KR-9 Reverb.lv2").getChildFile ("manifest.ttl").replaceWithText ("");
    writeAudio (file ("in.wav"), impulse (2, 48000.0, 480), "wav", 32);

    for (const auto& arguments : std::vector<std::vector<std::string>> { { "render", path ("in.wav"), path ("out.wav"), "--plugin", path ("KR-9 Reverb.lv2") },
                                                                         { "info", path ("KR-9 Reverb.lv2") } })
    {
        SCOPED_TRACE (arguments[0]);
        const auto run = runKr9 (arguments);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (run.out, "");
        EXPECT_EQ (run.err, "kr9: cannot load the plug-in: kr9 hosts no LV2 plug-ins on Windows (load the VST3 bundle or the CLAP file): "
                                + path ("KR-9 Reverb.lv2") + "\n");
    }
    EXPECT_FALSE (file ("out.wav").exists());
}
} // namespace
} // namespace kr9clitest
