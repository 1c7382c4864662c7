// Which bundle kr9 loads: the installed one where hosts look, or the .vst3 or
// .lv2 bundle or .clap file given with --plugin, with the same output through
// every format; and one clear line for a bundle that is missing, empty or
// broken.

#include "CliFixture.h"

#include "../common/PlantedCopies.h"

#include <algorithm>
#include <sstream>

namespace kr9clitest
{
namespace
{
// The build compiles both paths in, so the tests load the bundles of this build and do not search
// for them.
std::string builtLv2Bundle() { return KR9_LV2_BUNDLE_PATH; }
std::string builtClapFile() { return KR9_CLAP_FILE; }

bool contains (const std::string& text, const std::string& part) { return text.find (part) != std::string::npos; }

// The ASSERT macros need a function returning void, and a failure leaves only this helper, not the
// test that called it.
void copyBundle (const std::string& from, const juce::File& to)
{
    // The folder above, such as ~/.vst3, does not exist in a fresh scratch home and is made first.
    ASSERT_TRUE (to.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File (from).copyDirectoryTo (to));
}

// Older-looking copies of both built bundles planted in `home`'s ~/.vst3 and
// ~/.lv2, and the environment that puts that ~/.lv2 on LV2_PATH ahead of the
// build tree's folder.
std::map<std::string, std::string> homeWithPlantedCopies (const juce::File& home)
{
    // EXPECT and not ASSERT, because this function returns a value. A default juce::File is taken
    // to mean that planting failed.
    EXPECT_NE (kr9test::plantOlderLookingCopy (juce::File (KR9_BUNDLE_PATH), home.getChildFile (".vst3")), juce::File());
    EXPECT_NE (kr9test::plantOlderLookingCopy (juce::File (KR9_LV2_BUNDLE_PATH), home.getChildFile (".lv2")), juce::File());
    // LV2_PATH is a colon-separated list searched in order, so the planted folder precedes the
    // build's own. A caller may still replace single entries of the map, as the listing test does
    // with HOME.
    return { { "HOME", home.getFullPathName().toStdString() },
             { "LV2_PATH", home.getChildFile (".lv2").getFullPathName().toStdString() + ":"
                               + juce::File (KR9_LV2_BUNDLE_PATH).getParentDirectory().getFullPathName().toStdString() } };
}

// Without a newline, find() gives npos and substr() then returns the whole text.
std::string firstLine (const std::string& text) { return text.substr (0, text.find ('\n')); }

// The shape each failed run in these tests must have: exit code 1, nothing on standard output, and
// a single prefixed line on standard error. The message need only occur somewhere in that line.
void expectOneFailureLine (const RunResult& run, const std::string& message)
{
    EXPECT_EQ (run.exitCode, 1) << run.err;
    EXPECT_EQ (run.out, "");
    EXPECT_EQ (run.err.rfind ("kr9: ", 0), 0u) << run.err;
    EXPECT_EQ (std::count (run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE (contains (run.err, message)) << run.err;
}
} // namespace

using InstalledBundle = CliTest;

// Puts a real copy under a scratch HOME and names no bundle, so the tool has to find it by its own
// search.
TEST_F (InstalledBundle, TheUsersOwnComesFirstAndInfoNamesIt)
{
    const auto home = file ("home");
    const auto installed = home.getChildFile (".vst3/KR-9 Reverb.vst3");
    copyBundle (builtBundle(), installed);

    const auto run = runKr9 ({ "info" }, { { "HOME", home.getFullPathName().toStdString() } });
    EXPECT_EQ (run.exitCode, 0) << run.err;
    // The newline at the end makes the path match whole; a longer path that merely starts the same
    // would not pass.
    EXPECT_TRUE (contains (run.out, "bundle     " + installed.getFullPathName().toStdString() + "\n")) << run.out;

    // Rendering without --plugin has to go through the search as well, not only info.
    writeAudio (file ("in.wav"), impulse (2, 48000.0, 480), "wav", 32);
    EXPECT_EQ (runKr9 ({ "render", path ("in.wav"), path ("out.wav"), "--tail", "0.01" }, { { "HOME", home.getFullPathName().toStdString() } }).exitCode, 0);
}

TEST_F (InstalledBundle, WithoutOneForThisUserTheSystemPlacesFollowInOrder)
{
    // An existing but empty home, so the search finds nothing there and goes on to the system
    // folders.
    file ("home").createDirectory();
    const auto run = runKr9 ({ "info" }, { { "HOME", path ("home") } });

    // What this machine has installed decides the outcome; the order does not change.
    const juce::File system[] { juce::File ("/usr/local/lib/vst3/KR-9 Reverb.vst3"), juce::File ("/usr/lib/vst3/KR-9 Reverb.vst3"),
                                juce::File ("/usr/lib/clap/KR-9 Reverb.clap") };
    // Follows the search order and stops at the first copy present, which is the one the tool
    // should report. VST3 places come before the CLAP one.
    const auto found = std::find_if (std::begin (system), std::end (system), [] (const juce::File& f) { return f.exists(); });

    // With no copy anywhere, the error must list all five places in the order they were searched,
    // the user's folder ahead of the system's within each format.
    if (found == std::end (system))
        expectOneFailureLine (run, "no KR-9 Reverb.vst3 or .clap installed in " + path ("home") + "/.vst3, /usr/local/lib/vst3, /usr/lib/vst3, "
                                   + path ("home") + "/.clap, /usr/lib/clap (install it there or pass --plugin PATH)");
    else
        EXPECT_TRUE (contains (run.out, "bundle     " + found->getFullPathName().toStdString() + "\n")) << run.out << run.err;
}

TEST_F (InstalledBundle, ABrokenOneIsNamedNotSkipped)
{
    const auto home = file ("home");
    // An empty folder with the bundle's name is enough to be found but cannot be loaded. The
    // search must stop there and say so, since quietly taking the next place would hide the user's
    // broken installation.
    ASSERT_TRUE (home.getChildFile (".vst3/KR-9 Reverb.vst3").createDirectory());
    const auto run = runKr9 ({ "info" }, { { "HOME", home.getFullPathName().toStdString() } });
    expectOneFailureLine (run, "not a loadable VST3 bundle: " + home.getFullPathName().toStdString() + "/.vst3/KR-9 Reverb.vst3");
}

namespace
{
struct FormatCase
{
    const char* name;
    std::vector<std::string> arguments; // @in.wav and @out names in the test's folder
    // Files the run must produce, each compared byte for byte between the formats.
    std::vector<std::string> outputs;
};

void PrintTo (const FormatCase& c, std::ostream* os) { *os << c.name; }

// Gives each row the fixture's scratch folder along with GetParam().
class SameThroughLv2AndClap : public CliTest, public ::testing::WithParamInterface<FormatCase> {};

// Renders with the plug-in's reported tail (auto) and with settings, so both
// the sound and the tail length have to agree.
const FormatCase formatCases[] {
    { "RenderStereoAutoTail", { "render", "@in.wav", "@out.wav", "--decay", "0.85", "--tone", "0.2", "--level", "0.9" }, { "out.wav" } },
    { "RenderMonoOddBlocks", { "render", "@mono.wav", "@out.wav", "--decay", "0.1234", "--block", "333", "--tail", "0.5" }, { "out.wav" } },
    { "RenderBypassed", { "render", "@in.wav", "@out.wav", "--bypass", "--decay", "1" }, { "out.wav" } },
    { "ImpulseWithPlot", { "impulse", "@out.wav", "--decay", "0.3", "--tone", "0.95", "--level", "0.65", "--plot", "@out.png" }, { "out.wav", "out.png" } },
};
} // namespace

// Runs the same command once per format and keeps the output bytes in memory. The VST3 result is
// the reference that the LV2 and CLAP results are compared with.
TEST_P (SameThroughLv2AndClap, OutputEqualsTheVst3Output)
{
    const auto& c = GetParam();
    writeAudio (file ("in.wav"), impulse (2, 44100.0, 30000, 5, 0.8f), "wav", 32);
    writeAudio (file ("mono.wav"), impulse (1, 48000.0, 3000, 0, 1.0f), "wav", 24);

    // Indexed like the array of bundles below: 0 is VST3, 1 is LV2 and 2 is CLAP. The two must
    // stay in the same order, or the failure messages name the wrong format.
    std::map<std::string, juce::MemoryBlock> results[3];
    const std::string bundles[] { builtBundle(), builtLv2Bundle(), builtClapFile() };

    for (int format = 0; format < 3; ++format)
    {
        std::vector<std::string> arguments;
        // Looking at the first character requires that no argument in the table is empty.
        for (const auto& argument : c.arguments)
            arguments.push_back (argument[0] == '@' ? path (argument.substr (1)) : argument);
        // Added last, so that a row never names a bundle itself and the three runs differ in
        // nothing else.
        arguments.insert (arguments.end(), { "--plugin", bundles[format] });

        // Planted copies sit in the places a search would look, so a run that strayed from the
        // bundle named by --plugin would meet them.
        const auto run = runKr9 (arguments, homeWithPlantedCopies (file ("home")));
        ASSERT_EQ (run.exitCode, 0) << bundles[format] << ": " << run.err;

        for (const auto& name : c.outputs)
        {
            // Read and then deleted, so the next format has to write its own file; a leftover from
            // the run before would compare equal and hide a failure.
            ASSERT_TRUE (file (name).loadFileAsData (results[format][name])) << name;
            file (name).deleteFile();
        }
    }

    for (const auto& name : c.outputs)
    {
        // Equal results prove little if they are all empty or cut short, so the reference must
        // have a plausible size.
        EXPECT_GT (results[0][name].getSize(), 1000u) << name;
        // Compared inside EXPECT_TRUE so that a mismatch reports the file's name and not a dump of
        // its bytes.
        EXPECT_TRUE (results[0][name] == results[1][name]) << name << " differs between the VST3 and the LV2 bundle";
        EXPECT_TRUE (results[0][name] == results[2][name]) << name << " differs between the VST3 bundle and the CLAP file";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, SameThroughLv2AndClap, ::testing::ValuesIn (formatCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (InstalledBundle, InfoOfTheLv2BundleNamesItsFormatAndBundle)
{
    // HOME points at the test's own folder, which keeps copies in the real user's home out of the
    // run.
    const auto run = runKr9 ({ "info", builtLv2Bundle() }, { { "HOME", path ("") } });
    EXPECT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.out.rfind ("KR-9 Reverb ", 0), 0u) << run.out; // the LV2 description carries no version
    EXPECT_TRUE (contains (run.out, " by Quelmar Pedals\n")) << run.out;
    EXPECT_TRUE (contains (run.out, "bundle     " + juce::File (builtLv2Bundle()).getFullPathName().toStdString() + "\n")) << run.out;
    EXPECT_TRUE (contains (run.out, "format     LV2")) << run.out;
    for (const char* name : { "Decay", "Tone", "Level", "Bypass" })
        EXPECT_TRUE (contains (run.out, name)) << run.out;
}

// Describes the same plug-in through CLAP and through VST3 and checks that both agree on the
// title, the parameter texts and the tail, while the format line differs.
TEST_F (InstalledBundle, InfoOfTheClapFileNamesItsFormatAndWordsItsValues)
{
    const auto run = runKr9 ({ "info", builtClapFile() }, { { "HOME", path ("") } });
    const auto vst3 = runKr9 ({ "info", builtBundle() }, { { "HOME", path ("") } });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // Comparing the two titles checks the version without writing a number here that each release
    // would change.
    EXPECT_EQ (firstLine (run.out), firstLine (vst3.out)); // "KR-9 Reverb <version> by Quelmar Pedals"
    EXPECT_TRUE (contains (run.out, "bundle     " + juce::File (builtClapFile()).getFullPathName().toStdString() + "\n")) << run.out;
    EXPECT_TRUE (contains (run.out, "format     CLAP, category audio-effect|reverb|stereo|mono")) << run.out;
    EXPECT_TRUE (contains (run.out, "layouts    mono, stereo\n")) << run.out;
    EXPECT_TRUE (contains (run.out, "latency    0 samples\n")) << run.out;
    EXPECT_TRUE (contains (run.out, "parameters (4):\n")) << run.out;
    // The plug-in's own texts, as through VST3; and the same tail.
    for (const char* words : { "Decay     0.000 .. 1.000    default 0.500", "Tone      0.000 .. 1.000    default 0.600",
                               "Level     0.000 .. 1.000    default 0.500", "Bypass    Off | On          default Off" })
        EXPECT_TRUE (contains (run.out, words) && contains (vst3.out, words)) << words << "\n" << run.out;
    // Cuts out the text from "  tail" up to the end of that line. The line has to be present,
    // because substr() throws std::out_of_range when its start is npos.
    const auto tailLine = [] (const std::string& out) { return out.substr (out.find ("  tail"), out.find ('\n', out.find ("  tail")) - out.find ("  tail")); };
    EXPECT_EQ (tailLine (run.out), tailLine (vst3.out));
}

// Checks the fallback from one format to the other: with no VST3 copy in any searched place, the
// user's CLAP folder is used.
TEST_F (InstalledBundle, AClapCopyAloneIsLoadedWhenNoVst3IsInstalled)
{
    // The system's VST3 folders are searched before ~/.clap, so a copy there would rightly win and
    // the test could not see the fallback.
    for (const char* system : { "/usr/local/lib/vst3/KR-9 Reverb.vst3", "/usr/lib/vst3/KR-9 Reverb.vst3" })
        if (juce::File (system).exists())
            GTEST_SKIP() << system << " is installed on this machine and comes first";

    const auto home = file ("home");
    const auto installed = home.getChildFile (".clap/KR-9 Reverb.clap");
    ASSERT_TRUE (installed.getParentDirectory().createDirectory());
    // A CLAP plug-in is a single file here, so it is copied as a file and not as a folder like the
    // other two formats.
    ASSERT_TRUE (juce::File (builtClapFile()).copyFileTo (installed));

    const auto run = runKr9 ({ "info" }, { { "HOME", home.getFullPathName().toStdString() } });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (contains (run.out, "bundle     " + installed.getFullPathName().toStdString() + "\n")) << run.out;
    EXPECT_TRUE (contains (run.out, "format     CLAP")) << run.out;
}

namespace
{
struct BrokenCase
{
    const char* name;
    const char* bundle;                          // in the test's folder
    // Receives the path the bundle should have and puts the broken thing there, or leaves it
    // absent. A plain function pointer is enough, as the set-up functions carry no state.
    void (*setUp) (const juce::File& bundle);
    // Part of the expected line. Together these tell apart the stages at which loading can fail:
    // nothing there, the wrong kind of thing, an unreadable description, or a binary that does not
    // load.
    const char* message;
};

void PrintTo (const BrokenCase& c, std::ostream* os) { *os << c.name; }

void nothing (const juce::File&) {}
// Serves the CLAP case too, where a folder stands in the place of a file.
void emptyFolder (const juce::File& bundle) { bundle.createDirectory(); }
void plainFile (const juce::File& bundle) { bundle.replaceWithText ("not a folder"); }
void garbledManifest (const juce::File& bundle)
{
    // The manifest exists, so the check for a missing one passes. It begins with a valid prefix
    // line and only then breaks the Turtle syntax, so the failure has to come from reading it.
    bundle.createDirectory();
    bundle.getChildFile ("manifest.ttl").replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n<urn:x> a lv2:Plugin ;;; {{\n");
}
// The real bundle's description with its binary replaced by text.
void brokenLv2Binary (const juce::File& bundle)
{
    juce::File (KR9_LV2_BUNDLE_PATH).copyDirectoryTo (bundle);
    // The description stays intact, so the plug-in is still found in the bundle and the failure
    // comes only when its library is loaded.
    for (const auto& entry : juce::RangedDirectoryIterator (bundle, false, "*.so"))
        entry.getFile().replaceWithText ("not a shared library");
}
// The real bundle, its URI changed in its description: a plug-in of another URI.
void anotherUri (const juce::File& bundle)
{
    juce::File (KR9_LV2_BUNDLE_PATH).copyDirectoryTo (bundle);
    // Changed in each .ttl file of the bundle's folder, so that the manifest and the files it
    // refers to still agree on the new URI. The bundle then reads well but holds a plug-in other
    // than the one expected.
    for (const auto& entry : juce::RangedDirectoryIterator (bundle, false, "*.ttl"))
        entry.getFile().replaceWithText (entry.getFile().loadFileAsString().replace (KR9_LV2_URI, "urn:kr9test:another"));
}
void textInsteadOfLibrary (const juce::File& file) { file.replaceWithText ("not a shared library"); }
// The binary inside a VST3 bundle: Linux's .so, Windows' inner .vst3 file.
juce::Array<juce::File> vst3Binaries (const juce::File& bundle)
{
    juce::Array<juce::File> found;
    // Searches subfolders because a VST3 bundle keeps its binary in a folder per platform below
    // Contents. Only files are asked for, so a folder with a matching name is left out.
    for (const auto& entry : juce::RangedDirectoryIterator (bundle.getChildFile ("Contents"), true, "*.so;*.vst3", juce::File::findFiles))
        found.add (entry.getFile());
    return found;
}
// A real shared library, but no CLAP plug-in: the VST3 bundle's binary.
void libraryWithoutClapEntry (const juce::File& file)
{
    // The library itself loads, which takes the case one step further than a file of plain text:
    // it fails when clap_entry is looked up.
    for (const auto& binary : vst3Binaries (juce::File (KR9_BUNDLE_PATH)))
        binary.copyFileTo (file);
}
void brokenVst3Binary (const juce::File& bundle)
{
    // The folder layout is kept and only the binary is spoiled, unlike the empty folder case,
    // where there is no binary to load.
    juce::File (KR9_BUNDLE_PATH).copyDirectoryTo (bundle);
    for (const auto& binary : vst3Binaries (bundle))
        binary.replaceWithText ("not a shared library");
}

// Rows for one format go from a bundle that is absent to one that fails late in loading.
// KR9_LV2_URI has to be a string literal, as it is joined to its neighbours at compile time.
const BrokenCase brokenCases[] {
    { "MissingLv2", "absent.lv2", nothing, "cannot load the plug-in: no plug-in bundle at" },
    { "EmptyLv2", "empty.lv2", emptyFolder, "cannot load the plug-in: not an LV2 bundle (no manifest.ttl)" },
    { "Lv2ThatIsAFile", "file.lv2", plainFile, "cannot load the plug-in: not an LV2 bundle (not a folder)" },
    { "GarbledLv2Manifest", "garbled.lv2", garbledManifest, "cannot load the plug-in: no LV2 plug-in could be read from" },
    { "BrokenLv2Binary", "broken.lv2", brokenLv2Binary, "cannot load the plug-in: " }, // names the bundle, then the framework's reason
    { "Lv2OfAnotherUri", "other.lv2", anotherUri, "holds the plug-in <urn:kr9test:another>, not the KR-9 Reverb (<" KR9_LV2_URI ">)" },
    { "EmptyVst3", "empty.vst3", emptyFolder, "cannot load the plug-in: not a loadable VST3 bundle" },
    { "BrokenVst3Binary", "broken.vst3", brokenVst3Binary, "cannot load the plug-in: not a loadable VST3 bundle" },
    { "MissingClap", "absent.clap", nothing, "cannot load the plug-in: no plug-in bundle at" },
    { "ClapThatIsAFolder", "folder.clap", emptyFolder, "cannot load the plug-in: not a CLAP plug-in (not a file)" },
    { "BrokenClapBinary", "broken.clap", textInsteadOfLibrary, "cannot load the plug-in: cannot load " },
    { "ClapWithoutEntry", "other.clap", libraryWithoutClapEntry, "cannot load the plug-in: not a CLAP plug-in (no clap_entry)" },
};

class BrokenBundle : public CliTest, public ::testing::WithParamInterface<BrokenCase> {};
} // namespace

// Tries each broken bundle with both commands that take one, since render names it through
// --plugin and info as a plain argument.
TEST_P (BrokenBundle, GivesOneLineAndExitsWithOne)
{
    const auto& c = GetParam();
    c.setUp (file (c.bundle));
    writeAudio (file ("in.wav"), impulse (2, 48000.0, 480), "wav", 32);

    for (const auto& arguments : std::vector<std::vector<std::string>> { { "render", path ("in.wav"), path ("out.wav"), "--plugin", path (c.bundle) },
                                                                         { "info", path (c.bundle) } })
    {
        SCOPED_TRACE (arguments[0]);
        expectOneFailureLine (runKr9 (arguments, { { "HOME", path ("") } }), c.message);
        // Holds after render in particular: the output must not be created before the plug-in has
        // loaded.
        EXPECT_FALSE (file ("out.wav").exists());
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, BrokenBundle, ::testing::ValuesIn (brokenCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// Copies installed where hosts look (for LV2 a newer-numbered one, which an
// LV2 host prefers) change nothing for the bundle named; named themselves,
// they are what is loaded.
TEST_F (InstalledBundle, PlantedCopiesChangeNothingForTheBundleNamed)
{
    // One environment for all runs of this test, so only the bundle named on the command line
    // differs between them.
    const auto environment = homeWithPlantedCopies (file ("home"));
    const auto vst3 = runKr9 ({ "info", builtBundle() }, environment);
    const auto lv2 = runKr9 ({ "info", builtLv2Bundle() }, environment);
    ASSERT_EQ (vst3.exitCode, 0) << vst3.err;
    ASSERT_EQ (lv2.exitCode, 0) << lv2.err;
    // Agreement with the VST3 title shows that the LV2 version is the build's, although the
    // planted LV2 copy comes first on LV2_PATH.
    EXPECT_EQ (firstLine (lv2.out), firstLine (vst3.out)); // "KR-9 Reverb <version> by ...", the build's version
    // Checked apart from the equality above, so a failure shows directly that the planted copy's
    // version was reported.
    EXPECT_EQ (firstLine (lv2.out).find (kr9test::plantedVersion().toStdString()), std::string::npos) << lv2.out;
    EXPECT_TRUE (contains (lv2.out, "bundle     " + juce::File (builtLv2Bundle()).getFullPathName().toStdString() + "\n")) << lv2.out;

    for (const char* planted : { "home/.lv2/KR-9 Reverb.lv2", "home/.vst3/KR-9 Reverb.vst3" })
    {
        SCOPED_TRACE (planted);
        const auto run = runKr9 ({ "info", path (planted) }, environment);
        // The planted copies do not load, so failure is the proof wanted here: a tool that fell
        // back to the good build would exit with 0. The error must also name the planted path.
        expectOneFailureLine (run, "cannot load the plug-in: ");
        EXPECT_TRUE (contains (run.err, path (planted))) << run.err;
    }
}

namespace
{
// The listing's line for `bundle`, split into its words before the path.
std::vector<std::string> listedAs (const std::string& out, const std::string& bundle)
{
    // The bundle's path also stands on the "bundle" line near the top, so the search starts at the
    // listing's heading. With no heading there are no lines to read and the result is empty.
    const auto listing = out.find ("installed copies");
    std::istringstream lines (listing == std::string::npos ? std::string() : out.substr (listing));
    // Matches a line that ends in the path and has something before it. For example "* LV2 1.2
    // /a/b.lv2" with the bundle "/a/b.lv2" gives the words "*", "LV2" and "1.2".
    for (std::string line; std::getline (lines, line);)
        if (line.size() > bundle.size() && line.compare (line.size() - bundle.size(), bundle.size(), bundle) == 0)
        {
            // Reading words with >> skips runs of blanks, so the padding of the columns does not
            // matter.
            std::istringstream words (line.substr (0, line.size() - bundle.size()));
            std::vector<std::string> fields;
            for (std::string word; words >> word;)
                fields.push_back (word);
            return fields;
        }
    // A bundle that is not listed gives no words, which differs from each expected row and fails
    // the comparison.
    return {};
}
} // namespace

// Sets up one VST3 copy and two LV2 copies, so that the listing has to show a format with a single
// copy beside one where a choice is made.
TEST_F (InstalledBundle, InfoListsEveryCopyWithItsVersionAndTheOneHostsLoad)
{
    const auto home = file ("home");
    copyBundle (builtBundle(), home.getChildFile (".vst3/KR-9 Reverb.vst3"));
    auto environment = homeWithPlantedCopies (file ("planted"));
    // Replaces the planted HOME with one holding the good VST3 copy. LV2_PATH still points at the
    // planted LV2 folder, so only the LV2 copies compete.
    environment["HOME"] = home.getFullPathName().toStdString();
    const auto plantedLv2 = path ("planted/.lv2/KR-9 Reverb.lv2");

    const auto run = runKr9 ({ "info" }, environment);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto title = firstLine (run.out); // "KR-9 Reverb <version> by Quelmar Pedals"
    // The name and its blank take 12 characters, so the version starts at index 12 and ends before
    // " by ". If " by " is found at 17, the version is the 5 characters from 12 to 16.
    const auto version = title.substr (12, title.find (" by ") - 12);
    const auto planted = kr9test::plantedVersion().toStdString();

    EXPECT_TRUE (contains (run.out, "\ninstalled copies (* the one hosts load):\n")) << run.out;
    // The star is a word of its own in front of the format, so its presence or absence changes the
    // number of words compared.
    EXPECT_EQ (listedAs (run.out, home.getChildFile (".vst3/KR-9 Reverb.vst3").getFullPathName().toStdString()),
               (std::vector<std::string> { "*", "VST3", version })) << run.out;
    // LV2 hosts keep the higher lv2:minorVersion: the planted copy's 9.
    EXPECT_EQ (listedAs (run.out, plantedLv2), (std::vector<std::string> { "*", "LV2", planted })) << run.out;
    // No star: the build's copy is listed with its own version but is not the one an LV2 host
    // would choose.
    EXPECT_EQ (listedAs (run.out, juce::File (builtLv2Bundle()).getFullPathName().toStdString()),
               (std::vector<std::string> { "LV2", version })) << run.out;
    // The advice names LV2 because two copies of that format were found.
    EXPECT_TRUE (contains (run.out, "\nmore than one LV2 copy: remove all but the one you want hosts to load\n")) << run.out;

    // Named, a bundle is described without the listing.
    EXPECT_FALSE (contains (runKr9 ({ "info", builtLv2Bundle() }, environment).out, "installed copies"));
}

// CLAP hosts search CLAP_PATH before ~/.clap and keep the first file of an id.
TEST_F (InstalledBundle, InfoListsClapCopiesAlongClapPathFirst)
{
    // The same file goes into both folders, so the versions are equal and only the order of the
    // folders can decide which copy gets the star.
    const auto home = file ("home"), extra = file ("extra");
    for (const auto& folder : { home.getChildFile (".clap"), extra })
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (juce::File (builtClapFile()).copyFileTo (folder.getChildFile ("KR-9 Reverb.clap")));
    }

    // CLAP_PATH names only the extra folder; the one below HOME is searched without being
    // mentioned.
    const auto listed = runKr9 ({ "info" }, { { "HOME", home.getFullPathName().toStdString() }, { "CLAP_PATH", extra.getFullPathName().toStdString() } });
    ASSERT_EQ (listed.exitCode, 0) << listed.err;
    const auto title = firstLine (listed.out);
    const auto version = title.substr (12, title.find (" by ") - 12);
    EXPECT_EQ (listedAs (listed.out, extra.getChildFile ("KR-9 Reverb.clap").getFullPathName().toStdString()),
               (std::vector<std::string> { "*", "CLAP", version })) << listed.out;
    // The second copy is still listed, without the star, so the user can see what is being passed
    // over.
    EXPECT_EQ (listedAs (listed.out, home.getChildFile (".clap/KR-9 Reverb.clap").getFullPathName().toStdString()),
               (std::vector<std::string> { "CLAP", version })) << listed.out;
    EXPECT_TRUE (contains (listed.out, "\nmore than one CLAP copy: remove all but the one you want hosts to load\n")) << listed.out;
}
} // namespace kr9clitest
