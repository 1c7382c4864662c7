// The Windows builds' plug-in editors in a Win32 host's window, under Wine on
// a private X server: the CLAP editor embedded through the CLAP GUI
// extension (Win32 windows, the host's scale and size, set_parent, show,
// hide), and the VST3 editor through the framework's VST3 hosting. The host
// is a small Windows program (tests/win64/editorhost) that opens the editor
// in a plain top-level window, takes commands on its input and reports on
// its output; this test looks at that window's pixels. In each: the face as
// the Linux snapshot tool paints it (up to the lettering: see
// WineWindowFace.h), at 1x and at a HiDPI monitor's 2x, a click on the
// footswitch turning the LED off and the host seeing Bypass change, hide
// leaving no face, show bringing it back, the CLAP editor redrawn at a scale
// the host changes to while it is shown, destroy leaving no face, and the
// host ending cleanly with no window left and no CLAP rule broken.
//
// This program is the Linux build's; the Windows build's tests run it
// (tests/win64/CMakeLists.txt), naming:
//   KR9_WINE64            Wine's 64-bit loader
//   KR9_WINE_EDITOR_HOST  the host's .exe
//   KR9_WINE_CLAP, KR9_WINE_VST3  the Windows plug-ins
//   KR9_WINEPREFIX        a Wine prefix of this test's own, made on its first use.
// Needs an X display: it runs through tools/with-xvfb.sh.

#include "ChildProcess.h"
#include "StandaloneFixture.h"
#include "WineWindowFace.h"
#include "../common/PedalFace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sys/wait.h>
#include <thread>

using namespace kr9test;

namespace
{
struct EditorHostCase
{
    const char* name;
    const char* format;      // the host's first argument
    const char* pluginVariable;
    std::string title;
    // The scale the host gives the CLAP editor (the face's size in the
    // window); none for the VST3 one, which the framework's hosting sizes.
    std::optional<int> scale;
    // The scale the host changes to while the editor is shown (a monitor of
    // another scale), if it does.
    std::optional<int> rescaledTo;
    // What the host reports of the plug-in's answers before it shows the
    // editor, in order.
    std::vector<std::string> openingReport;
};

std::ostream& operator<< (std::ostream& out, const EditorHostCase& c)
{
    return out << c.name;
}

const EditorHostCase editorHostCases[] {
    { "Clap", "clap", "KR9_WINE_CLAP", "KR-9 Reverb in a Win32 host (CLAP)", 1, 2,
      { "scale 1 size 280x400", "set_size 281x400 refused", "set_size 280x400 accepted", "shown 280x400" } },
    // A HiDPI monitor's scale.
    { "ClapAt2x", "clap", "KR9_WINE_CLAP", "KR-9 Reverb in a Win32 host (CLAP)", 2, 1,
      { "scale 2 size 560x800", "set_size 561x800 refused", "set_size 560x800 accepted", "shown 560x800" } },
    { "Vst3", "vst3", "KR9_WINE_VST3", "KR-9 Reverb in a Win32 host (VST3)", std::nullopt, std::nullopt, { "shown 280x400" } },
};

juce::StringArray reportedLines (const juce::File& log)
{
    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

// Waits for the host to report this line; false if it has not in time.
bool waitForReport (const juce::File& log, const std::string& line, int seconds = 20)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    while (! reportedLines (log).contains (juce::String (line)))
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return true;
}

// Waits until the window shows no face; the last picture either way.
bool waitForNoFace (AppWindow& window, const juce::Image& pedal, juce::Image& grabbed)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (true)
    {
        grabbed = window.grab();
        if (! locateFace (grabbed, pedal).has_value())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
}

class PluginEditorsUnderWine : public ::testing::TestWithParam<EditorHostCase>
{
};
} // namespace

TEST_P (PluginEditorsUnderWine, ShowTheFaceInTheHostsWindowAndTheFootswitchBypasses)
{
    const auto& c = GetParam();
    const auto wine = fromEnvironment ("KR9_WINE64"), host = fromEnvironment ("KR9_WINE_EDITOR_HOST"),
               plugin = fromEnvironment (c.pluginVariable);
    const juce::File prefix (fromEnvironment ("KR9_WINEPREFIX"));
    ASSERT_FALSE (wine.empty() || host.empty() || plugin.empty() || prefix.getFullPathName().isEmpty())
        << "KR9_WINE64, KR9_WINE_EDITOR_HOST, " << c.pluginVariable << " and KR9_WINEPREFIX name Wine's loader, the host, "
        << "the plug-in and the test's prefix";

    AppWindow window;
    ASSERT_TRUE (window.hasDisplay()) << "needs an X display (ctest runs this under tools/with-xvfb.sh)";
    window.movePointerAway();

    AppHome home;
    const int scale = c.scale.value_or (1);
    const auto pedal = pedalSnapshot (juce::StringArray { "--scale", juce::String (scale) });
    const auto bypassed = pedalSnapshot (juce::StringArray { "--bypass", "--scale", juce::String (scale) });
    ASSERT_TRUE (pedal.isValid() && bypassed.isValid()) << "the snapshot tool gave no image";
    ASSERT_EQ (prepareWinePrefix (wine, prefix, home.file ("prefix.log")), "");

    const auto log = home.file (std::string (c.format) + "-host.log");
    const auto hostLog = [&log] { return "\nthe host reported:\n" + log.loadFileAsString().toStdString(); };
    std::vector<std::string> hostArguments { host, c.format, windowsPath (juce::File (plugin)) };
    if (c.scale.has_value())
        hostArguments.push_back (std::to_string (*c.scale));
    ChildProcess hostProcess (wine, hostArguments, wineEnvironment (prefix), log.getFullPathName().toStdString(), true);
    ASSERT_TRUE (waitForReport (log, c.openingReport.back(), 60)) << "the editor was not shown" << hostLog();
    ASSERT_TRUE (window.waitFor (c.title, 20000)) << "no window titled " << c.title << hostLog();

    // The plug-in's answers before the editor was shown, in order.
    std::vector<std::string> opening;
    for (const auto& line : reportedLines (log))
        opening.push_back (line.toStdString());
    EXPECT_EQ (opening, c.openingReport) << hostLog();

    // The face, the LED lit.
    juce::Image grabbed;
    const auto at = waitToLocateFace (window, pedal, grabbed, 20, std::string (c.format) + "-editor-no-face");
    ASSERT_TRUE (at.has_value()) << "the host's window does not show the pedal" << hostLog();
    auto shown = waitForFace (window, *at, pedal, grabbed, std::string (c.format) + "-editor-lit");
    std::cout << c.name << " editor with the LED lit: " << describe (shown) << "\n";
    EXPECT_TRUE (shown.isTheFace()) << describe (shown);

    // The footswitch, clicked, bypasses: the LED goes off, and the host is
    // told of the change.
    window.click (*at + footswitchInFace * scale);
    window.movePointerAway();
    shown = waitForFace (window, *at, bypassed, grabbed, std::string (c.format) + "-editor-bypassed");
    std::cout << c.name << " editor bypassed: " << describe (shown) << "\n";
    EXPECT_TRUE (shown.isTheFace()) << "the footswitch did not bypass: " << describe (shown);
    EXPECT_TRUE (waitForReport (log, "param Bypass 1")) << "the host saw no change of Bypass" << hostLog();

    // Hidden, the host's window shows no face; shown again, the face is back
    // as it was.
    ASSERT_TRUE (hostProcess.sendLine ("hide") && waitForReport (log, "done hide")) << hostLog();
    EXPECT_TRUE (waitForNoFace (window, bypassed, grabbed)) << "the face is still shown after hide";
    ASSERT_TRUE (hostProcess.sendLine ("show") && waitForReport (log, "done show")) << hostLog();
    shown = waitForFace (window, *at, bypassed, grabbed, std::string (c.format) + "-editor-shown-again");
    EXPECT_TRUE (shown.isTheFace()) << "the face did not come back with show: " << describe (shown);

    // At another scale, the face is drawn at it, the host's window fitted
    // to the size the plug-in then gives.
    auto lastShown = bypassed;
    if (c.rescaledTo.has_value())
    {
        const int rescale = *c.rescaledTo;
        const auto command = "scale " + std::to_string (rescale);
        ASSERT_TRUE (hostProcess.sendLine (command) && waitForReport (log, "done " + command)) << hostLog();
        EXPECT_TRUE (waitForReport (log, command + " size " + std::to_string (280 * rescale) + "x" + std::to_string (400 * rescale)))
            << hostLog();
        lastShown = pedalSnapshot (juce::StringArray { "--bypass", "--scale", juce::String (rescale) });
        const auto rescaledAt = waitToLocateFace (window, lastShown, grabbed, 10, std::string (c.name) + "-editor-rescaled");
        ASSERT_TRUE (rescaledAt.has_value()) << "no face at the scale of " << rescale << " in the host's window";
        shown = waitForFace (window, *rescaledAt, lastShown, grabbed, std::string (c.name) + "-editor-rescaled");
        std::cout << c.name << " editor rescaled to " << rescale << ": " << describe (shown) << "\n";
        EXPECT_TRUE (shown.isTheFace()) << describe (shown);
    }

    // Destroyed, the editor leaves no face; the host then ends cleanly, its
    // window gone.
    ASSERT_TRUE (hostProcess.sendLine ("destroy") && waitForReport (log, "done destroy")) << hostLog();
    EXPECT_TRUE (waitForNoFace (window, lastShown, grabbed)) << "the face is still shown after destroy";
    ASSERT_TRUE (hostProcess.sendLine ("quit"));
    const auto status = hostProcess.waitForExit (std::chrono::seconds (30));
    ASSERT_TRUE (status.has_value()) << "the host still runs 30 s after quit" << hostLog();
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << ChildProcess::describeStatus (*status) << hostLog();
    EXPECT_TRUE (reportedLines (log).contains ("done quit")) << hostLog();
    for (const auto& line : reportedLines (log))
        EXPECT_FALSE (line.startsWith ("error")) << line;
    EXPECT_FALSE (window.waitFor (c.title, 500)) << "a window titled " << c.title << " is left";
}

INSTANTIATE_TEST_SUITE_P (InAWin32Host, PluginEditorsUnderWine, ::testing::ValuesIn (editorHostCases),
                          [] (const ::testing::TestParamInfo<EditorHostCase>& testCase) { return std::string (testCase.param.name); });
