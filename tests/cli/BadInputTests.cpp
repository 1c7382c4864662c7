/*
 * Runs the command-line tool on one bad request per table row and checks that it refuses cleanly.
 * Each row prepares a scratch directory through its own set-up function, then names the arguments,
 * the exit code and a piece of the expected message. The single parameterised test snapshots the
 * directory after the set-up, runs the tool, and snapshots it again, so the two maps are equal
 * only if the failed run left the files as they were. Placeholders starting with "@" let the
 * static table refer to paths that exist only once a test has its directory.
 */
#include "CliFixture.h"

#include <filesystem>
#include <functional>

namespace kr9clitest
{
namespace
{
// In every case the directory holds a good stereo "in.wav"; "@name" in the
// arguments stands for a path in the directory, "@bundle" for the built bundle.
struct BadCase
{
    // Also the last part of the test's name, so it must be unique in the table and hold only
    // characters GoogleTest accepts there.
    const char* name;
    // Called once "in.wav" and the optional earlier "out.wav" exist, and before the first
    // snapshot, so what it creates counts as already there.
    std::function<void (const juce::File& directory)> setUp;
    std::vector<std::string> arguments;
    // In the table, 2 goes with a command line that is wrong in itself, and 1 with files or
    // bundles that cannot be used as asked.
    int exitCode;
    // A part of the error line, not all of it, so paths and further wording around it may vary.
    const char* message;
    bool outputExists = false; // an earlier out.wav that must survive
    // Values go through expand() like the arguments: a lone "@" gives the directory itself, which
    // serves as an empty HOME.
    std::map<std::string, std::string> environment = {};
    // Only meaningful where no copy is installed system-wide, outside the
    // scratch HOME: the search would find that one.
    bool needsNoSystemCopy = false;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo (const BadCase& c, std::ostream* os) { *os << c.name; }


void nothing (const juce::File&) {}

void writeText (const juce::File& directory, const char* name, const char* text)
{
    directory.getChildFile (name).replaceWithText (text);
}

// Uses std::filesystem for the hard link and reports a failure as a test failure, since otherwise
// the case would run without the link it is about.
void linkHard (const juce::File& existing, const juce::File& link)
{
    std::error_code error;
    // JUCE hands out UTF-8; u8path says so, where a path built from a plain std::string would be
    // read in the native narrow encoding on Windows.
    std::filesystem::create_hard_link (std::filesystem::u8path (existing.getFullPathName().toStdString()),
                                       std::filesystem::u8path (link.getFullPathName().toStdString()), error);
    EXPECT_FALSE (error) << error.message();
}

// The rows with an earlier "out.wav" show that an output already present survives the failure; in
// the others no output may appear at all. The rows where the output is the input reach the same
// file by its own name, a linked folder, a symbolic link and a hard link, so comparing path texts
// would not catch them all.
const BadCase badCases[] {
    { "MissingInput", nothing, { "render", "@absent.wav", "@out.wav", "--plugin", "@bundle" }, 1, "no such input file" },
    { "InputIsAFolder", [] (const juce::File& d) { d.getChildFile ("folder.wav").createDirectory(); },
      { "render", "@folder.wav", "@out.wav", "--plugin", "@bundle" }, 1, "is a directory" },
    { "UnknownFormat", [] (const juce::File& d) { writeText (d, "notes.wav", "these are not samples"); },
      { "render", "@notes.wav", "@out.wav", "--plugin", "@bundle" }, 1, "not audio in a known format", true },
    { "ThreeChannels", [] (const juce::File& d) { writeAudio (d.getChildFile ("three.wav"), impulse (3, 48000.0, 100), "wav", 16); },
      { "render", "@three.wav", "@out.wav", "--plugin", "@bundle" }, 1, "has 3 channels" },
    { "EmptyAudio", [] (const juce::File& d) { writeAudio (d.getChildFile ("empty.wav"), Audio { 48000.0, { {}, {} } }, "wav", 16); },
      { "render", "@empty.wav", "@out.wav", "--plugin", "@bundle" }, 1, "holds no audio samples" },
    { "BundleMissing", nothing, { "render", "@in.wav", "@out.wav", "--plugin", "@absent.vst3" }, 1, "cannot load the plug-in", true },
    { "BundleNotAPlugin", [] (const juce::File& d) { d.getChildFile ("fake.vst3").createDirectory(); },
      { "render", "@in.wav", "@out.wav", "--plugin", "@fake.vst3" }, 1, "cannot load the plug-in" },
    { "NoInstalledBundle", nothing, { "render", "@in.wav", "@out.wav" }, 1, "--plugin PATH", false, { { "HOME", "@" } }, true },
    { "InfoOfAMissingBundle", nothing, { "info", "@absent.vst3" }, 1, "cannot load the plug-in" },
    { "DecayAboveOne", nothing, { "render", "@in.wav", "@out.wav", "--plugin", "@bundle", "--decay", "1.5" }, 2, "--decay: must be between 0 and 1", true },
    { "ToneBelowZero", nothing, { "render", "@in.wav", "@out.wav", "--plugin", "@bundle", "--tone", "-0.1" }, 2, "--tone: must be between 0 and 1" },
    { "LevelNotANumber", nothing, { "render", "@in.wav", "@out.wav", "--plugin", "@bundle", "--level", "loud" }, 2, "--level: needs a number" },
    { "ImpulseLevelAboveOne", nothing, { "impulse", "@out.wav", "--plugin", "@bundle", "--level=2" }, 2, "--level: must be between 0 and 1" },
    { "BlockOfZero", nothing, { "render", "@in.wav", "@out.wav", "--plugin", "@bundle", "--block", "0" }, 2, "--block: must be" },
    { "NegativeTail", nothing, { "render", "@in.wav", "@out.wav", "--plugin", "@bundle", "--tail", "-1" }, 2, "--tail: must be" },
    { "RateTooLow", nothing, { "impulse", "@out.wav", "--plugin", "@bundle", "--rate", "100" }, 2, "--rate: must be" },
    { "OutputIsInput", nothing, { "render", "@in.wav", "@in.wav", "--plugin", "@bundle" }, 1, "is the input file" },
    { "OutputIsInputThroughALinkedFolder", [] (const juce::File& d) { d.createSymbolicLink (d.getChildFile ("alias"), true); },
      { "render", "@in.wav", "@alias/in.wav", "--plugin", "@bundle" }, 1, "is the input file" },
    { "OutputLinksToInput", [] (const juce::File& d) { d.getChildFile ("in.wav").createSymbolicLink (d.getChildFile ("link.wav"), true); },
      { "render", "@in.wav", "@link.wav", "--plugin", "@bundle" }, 1, "is the input file" },
    // Hard links, unlike symbolic ones, need no privilege on Windows.
    { "OutputIsAHardLinkOfInput", [] (const juce::File& d) { linkHard (d.getChildFile ("in.wav"), d.getChildFile ("hard.wav")); },
      { "render", "@in.wav", "@hard.wav", "--plugin", "@bundle" }, 1, "is the input file" },
    { "PlotIsTheImpulse", nothing, { "impulse", "@out.wav", "--plot", "@out.wav", "--plugin", "@bundle" }, 1, "the same file" },
    { "OutputFolderMissing", nothing, { "render", "@in.wav", "@absent/out.wav", "--plugin", "@bundle" }, 1, "does not exist" },
    { "OutputIsAFolder", [] (const juce::File& d) { d.getChildFile ("folder").createDirectory(); },
      { "render", "@in.wav", "@folder", "--plugin", "@bundle" }, 1, "is a directory" },
    { "UnknownOption", nothing, { "render", "@in.wav", "@out.wav", "--wet", "0.5" }, 2, "has no option --wet", true },
    { "OptionOfAnotherCommand", nothing, { "render", "@in.wav", "@out.wav", "--rate", "44100" }, 2, "has no option --rate" },
    { "MissingOutput", nothing, { "render", "@in.wav" }, 2, "usage: kr9 render IN OUT" },
    { "UnknownCommand", nothing, { "reverse", "@in.wav" }, 2, "unknown command 'reverse'" },
    { "NoCommand", nothing, {}, 2, "no command given" },
};

// With the directory /tmp/t, "@in.wav" becomes "/tmp/t/in.wav" and "--tail" stays as it is.
// "@bundle" has to be tested first, or it would turn into "/tmp/t/bundle".
std::string expand (const std::string& argument, const juce::File& directory)
{
    if (argument == "@bundle")
        return builtBundle();
    // The emptiness test comes first so that an empty argument is passed on unchanged.
    if (! argument.empty() && argument[0] == '@')
        return directory.getFullPathName().toStdString() + "/" + argument.substr (1);
    return argument;
}

// Every regular file's name and bytes, to prove nothing was added or changed.
std::map<std::string, juce::MemoryBlock> contents (const juce::File& directory)
{
    std::map<std::string, juce::MemoryBlock> files;

    // Folders are listed too, at the top level only, so one that appears or vanishes changes the
    // map as a file would.
    for (const auto& entry : juce::RangedDirectoryIterator (directory, false, "*", juce::File::findFilesAndDirectories))
    {
        juce::MemoryBlock bytes;
        // A folder keeps an empty block as its value, as it has no bytes of its own to read.
        if (! entry.isDirectory())
            entry.getFile().loadFileAsData (bytes);
        files[entry.getFile().getRelativePathFrom (directory).toStdString()] = bytes;
    }

    return files;
}

// Joins the fixture's scratch directory and helpers with GetParam(), which hands the test its row.
class BadInput : public CliTest, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P (BadInput, FailsWithOneLineAndLeavesFilesAlone)
{
    const auto& c = GetParam();
    // Setting HOME hides only the user's own copy. A system-wide one would still be found and the
    // run would succeed, so the case is skipped before it writes anything.
    if (c.needsNoSystemCopy)
        for (const auto* system : { "/usr/local/lib/vst3/KR-9 Reverb.vst3", "/usr/lib/vst3/KR-9 Reverb.vst3" })
            if (juce::File (system).exists())
                GTEST_SKIP() << system << " is installed, so kr9 finds a bundle (InstalledBundle covers that case)";

    writeAudio (file ("in.wav"), impulse (2, 48000.0, 4800), "wav", 24);
    if (c.outputExists)
        file ("out.wav").replaceWithText ("an earlier render");
    // Has to follow the writing of "in.wav", which the link cases point at.
    c.setUp (directory);
    // Taken after the set-up and before the run, so that only the tool's own doing can make a
    // difference.
    const auto before = contents (directory);

    std::vector<std::string> arguments;
    for (const auto& argument : c.arguments)
        arguments.push_back (expand (argument, directory));
    std::map<std::string, std::string> environment;
    for (const auto& [name, value] : c.environment)
        environment[name] = expand (value, directory);

    const auto run = runKr9 (arguments, environment);

    EXPECT_EQ (run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ (run.out, "");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the line begins with the prefix.
    EXPECT_EQ (run.err.rfind ("kr9: ", 0), 0u) << run.err;
    // One newline in total means one line, with no usage text or stack of messages after it.
    EXPECT_EQ (std::count (run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE (run.err.find (c.message), std::string::npos) << run.err;
    // Covers the input, an earlier output and stray new files in one comparison, as both names and
    // bytes must match.
    EXPECT_EQ (contents (directory), before) << "files were added, removed or changed";
}

INSTANTIATE_TEST_SUITE_P (Cases, BadInput, ::testing::ValuesIn (badCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

} // namespace
} // namespace kr9clitest
