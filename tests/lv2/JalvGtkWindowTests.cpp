// jalv's GTK front end, a real LV2 host's GUI, run as a user runs it with a
// knob set on its command line (-c decay=0.8), on a JACK server of the test's
// own: it embeds the plug-in's own UI through suil at the pedal's size, the
// face shows the value the host holds, as the snapshot tool paints it, jalv
// reports no trouble with the UI, and it quits cleanly when its window is
// closed. On a desktop that asks for twice the pixels (GDK_SCALE=2), where
// jalv doubles its window, the face is drawn at twice the scale, as the
// snapshot tool paints it so, whether jalv gives the UI that scale (1.6.8, on
// Debian 13) or none (1.6.6, on Debian 12, where the UI takes the desktop's).
// It fills the area jalv gives it and that area fills the window below jalv's
// menu, except that the suil of a jalv that gives a scale (Debian 13's)
// resizes an X11 UI to its area's size counted in GTK's doubled pixels as if
// they were the screen's, at each layout: there the UI is the area's top-left
// quarter, and no size the UI asks for changes that. jalv.gtk3 reads no
// commands from its standard input (the console jalv does), so a knob moved
// after start is not checked here. Needs an X display: ctest runs it through
// tools/with-xvfb.sh.

#include "AppWindow.h"
#include "ChildProcess.h"
#include "JackServer.h"
#include "PedalFace.h"
#include "UniqueDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <regex>
#include <sys/wait.h>
#include <thread>

using namespace kr9test;

namespace
{
struct JalvCase
{
    const char* plugin;
    const char* uri;
    const char* title; // jalv names its window after the plug-in
    int gdkScale;      // 0: GDK_SCALE not set
};

const JalvCase jalvCases[] {
    { "stereo", KR9_LV2_URI, "KR-9 Reverb", 0 },
    { "mono", KR9_LV2_MONO_URI, "KR-9 Reverb (mono)", 0 },
    { "stereoOnATwiceScaledDesktop", KR9_LV2_URI, "KR-9 Reverb", 2 },
};

class JalvGtkWindow : public ::testing::TestWithParam<JalvCase> {};

// The case's scratch folder, for the servers' output, removed when it ends.
struct ScratchFolder
{
    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;
    ScratchFolder() = default;
    ~ScratchFolder() { directory.deleteRecursively(); }
    const juce::File directory = makeUniqueDirectory ("kr9-jalv-gtk");
};
} // namespace

TEST_P (JalvGtkWindow, EmbedsThePedalsOwnFaceShowingTheValueSetOnItsCommandLine)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";

    const int scale = std::max (1, GetParam().gdkScale);
    const juce::String scaleText (scale);
    const auto pedal = pedalSnapshot ({ "--decay", "0.8", "--scale", scaleText });
    ASSERT_TRUE (pedal.isValid()) << "the snapshot tool gave no image";
    const int faceWidth = 280 * scale, faceHeight = 400 * scale;
    ASSERT_EQ (pedal.getBounds(), juce::Rectangle<int> (0, 0, faceWidth, faceHeight));
    ASSERT_NE (faceDifferences (pedalSnapshot ({ "--scale", scaleText }), pedal), "") << "the face at the defaults would pass too";

    const ScratchFolder scratch;
    const auto& work = scratch.directory;
    ASSERT_TRUE (work.isDirectory());
    const auto jalvLog = work.getChildFile ("jalv.log");
    JackServer server (KR9_JACKD, work.getChildFile ("jackd.log").getFullPathName().toStdString());
    ASSERT_TRUE (server.isReady()) << work.getChildFile ("jackd.log").loadFileAsString();

    // No accessibility bus runs here, and GTK's bridge to one would only warn.
    std::map<std::string, std::string> environment { { "LV2_PATH", KR9_LV2_FOLDER }, { "JACK_DEFAULT_SERVER", server.name() },
                                                      { "NO_AT_BRIDGE", "1" } };
    if (GetParam().gdkScale > 0)
        environment["GDK_SCALE"] = std::to_string (GetParam().gdkScale);
    ChildProcess jalv (KR9_JALV_GTK, { "-c", "decay=0.8", GetParam().uri }, environment, jalvLog.getFullPathName().toStdString());
    const auto log = [&] { return "jalv's output:\n" + jalvLog.loadFileAsString().toStdString(); };

    AppWindow window;
    ASSERT_TRUE (window.hasDisplay());
    ASSERT_TRUE (window.waitFor (GetParam().title, 20000)) << log();
    window.movePointerAway();

    // The plug-in's view is the innermost window, at the face's size: a
    // generic-controls fallback or a scaled UI shows something else there.
    // The face is judged as drawn whole: a view first drawn while jalv's
    // window was still smaller, and then only in the parts uncovered as it
    // grew, keeps a one-pixel seam a level or two off along the old edge
    // (the framework draws the pixels at a clip's edge a little differently),
    // which a slow machine shows. So when it differs, the server is asked to
    // have all of it drawn again before the next look.
    std::optional<juce::Rectangle<int>> view;
    std::string last = "no view embedded";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        view = window.innermostChild();
        if (view.has_value() && view->getWidth() == faceWidth && view->getHeight() == faceHeight)
        {
            last = faceDifferences (window.grab().getClippedImage (*view), pedal);
            if (last.empty())
                break;
            window.exposeInnermostChild();
        }
        else if (view.has_value())
            last = "the innermost window is " + view->toString().toStdString();
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    EXPECT_EQ (last, "") << log();
    ASSERT_TRUE (view.has_value());
    // jalv sizes its window to the UI's area: the area fills it below jalv's
    // menu, and the face fills the area, or its top-left quarter where
    // jalv's suil counts the area in GTK's pixels (see above).
    const auto area = window.innermostChildsHolder();
    ASSERT_TRUE (area.has_value());
    EXPECT_EQ (area->getBottomRight().toString(), window.grab().getBounds().getBottomRight().toString()) << log();
    const auto startOutput = jalvLog.loadFileAsString().toStdString();
    std::smatch givenScale;
    const bool scaleGiven = std::regex_search (startOutput, givenScale, std::regex ("(^|\n)Scale factor: +([0-9]+)\\.0*\n"));
    const int areaPerFacePixel = scaleGiven ? std::stoi (givenScale[2]) : 1;
    EXPECT_EQ (*area, view->withSize (faceWidth * areaPerFacePixel, faceHeight * areaPerFacePixel)) << log();

    // Closed as a window manager closes it, jalv quits by itself.
    window.requestClose();
    const auto status = jalv.waitForExit (std::chrono::seconds (10));
    ASSERT_TRUE (status.has_value()) << "jalv did not quit\n" << log();
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << ChildProcess::describeStatus (*status) << "\n" << log();

    // jalv names the UI it loaded, and says nothing went wrong.
    const auto output = jalvLog.loadFileAsString().toStdString();
    EXPECT_TRUE (std::regex_search (output, std::regex ("(^|\n)UI: +" KR9_LV2_UI_URI "\n"))) << log();
    EXPECT_FALSE (std::regex_search (output, std::regex ("error|fail|warn|critical|no ui|not supported", std::regex::icase))) << log();
}

INSTANTIATE_TEST_SUITE_P (Plugins, JalvGtkWindow, ::testing::ValuesIn (jalvCases),
                          [] (const auto& entry) { return std::string (entry.param.plugin); });
