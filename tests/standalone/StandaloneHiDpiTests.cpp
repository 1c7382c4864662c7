// The app on a desktop that asks for twice the pixels, set the ways desktops
// set it: a settings daemon publishing XSETTINGS Xft/DPI (xsettingsd, as
// GNOME's and KDE's daemons do) and the Xft.dpi resource (xrdb, as many
// window managers' start-up does). The window then shows the pedal as the
// snapshot tool paints it at scale 2, pixel for pixel: 560 by 800 device
// pixels drawn at that resolution (the editor tests show that painting is
// sharp), not the 1x face enlarged. Needs an X display of its own, since the
// settings are the display's: ctest runs it through tools/with-xvfb.sh.

#include "JackServer.h"
#include "StandaloneFixture.h"

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <thread>

#include <X11/Xlib.h>

using namespace kr9test;

namespace
{
bool settingsDaemonRunning()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const bool owned = XGetSelectionOwner (display, XInternAtom (display, "_XSETTINGS_S0", False)) != 0;
    XCloseDisplay (display);
    return owned;
}

int run (const std::string& program, const std::vector<std::string>& arguments, const AppHome& home)
{
    ChildProcess tool (program, arguments, {}, home.file ("tool.log").getFullPathName().toStdString());
    const auto status = tool.waitForExit (std::chrono::seconds (10));
    return status.has_value() && WIFEXITED (*status) ? WEXITSTATUS (*status) : -1;
}

// Sets the display's scale the desktop's way for the test's life.
class DesktopSetting
{
public:
    virtual ~DesktopSetting() = default;
    virtual std::string apply (const AppHome& home) = 0; // empty on success
};

class SettingsDaemon : public DesktopSetting
{
public:
    std::string apply (const AppHome& home) override
    {
        const auto config = home.file ("xsettingsd.conf");
        config.replaceWithText ("Xft/DPI 196608\n");
        daemon = std::make_unique<ChildProcess> (KR9_XSETTINGSD, std::vector<std::string> { "-c", config.getFullPathName().toStdString() },
                                                 std::map<std::string, std::string> {}, home.file ("xsettingsd.log").getFullPathName().toStdString());
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            if (settingsDaemonRunning())
                return {};
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return "xsettingsd did not take the XSETTINGS selection:\n" + home.file ("xsettingsd.log").loadFileAsString().toStdString();
    }

private:
    std::unique_ptr<ChildProcess> daemon;
};

class Resources : public DesktopSetting
{
public:
    std::string apply (const AppHome& home) override
    {
        const auto file = home.file ("Xresources");
        file.replaceWithText ("Xft.dpi: 192\n");
        if (run (KR9_XRDB, { "-merge", file.getFullPathName().toStdString() }, home) != 0)
            return "xrdb -merge failed";
        appliedIn = &home;
        return {};
    }

    ~Resources() override
    {
        // The display outlives the test: the next case must find it as it was.
        if (appliedIn != nullptr)
            run (KR9_XRDB, { "-remove" }, *appliedIn);
    }

private:
    const AppHome* appliedIn = nullptr;
};

// Kept next to the test's log, with the face expected, when the window does
// not look as expected.
void keepForInspection (const juce::Image& window, const juce::Image& face, const std::string& caseName)
{
    for (const auto& [image, what] : { std::pair (window, "window"), std::pair (face, "expected-face") })
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("standalone-hidpi-" + caseName + "-" + what + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }
}

struct HiDpiCase
{
    const char* name;
    std::function<std::unique_ptr<DesktopSetting>()> makeSetting;
};

[[maybe_unused]] static void PrintTo (const HiDpiCase& c, std::ostream* os) { *os << c.name; }

class StandaloneHiDpi : public testing::TestWithParam<HiDpiCase> {};
} // namespace

TEST_P (StandaloneHiDpi, OpensAtTwiceThePixelsDrawnAtThatResolution)
{
    AppWindow window;
    ASSERT_TRUE (window.hasDisplay()) << "needs an X display (ctest runs this under tools/with-xvfb.sh)";
    window.movePointerAway();

    AppHome home;
    const auto setting = GetParam().makeSetting();
    ASSERT_EQ (setting->apply (home), "");

    const auto pedal = pedalSnapshot (home, 2);
    ASSERT_EQ (pedal.getBounds(), juce::Rectangle<int> (0, 0, 560, 800)) << "the snapshot tool gave no 2x face";

    auto app = home.launchApp (unusedJackServerName());
    ASSERT_TRUE (window.waitFor (appTitle, 20000)) << home.appLog();

    // The window and the tool paint the face alike but for pixels a single
    // level apart: one, at the LED's glow, on JUCE 7; on JUCE 8, whose window
    // paints anti-aliased edges a shade differently, 1219 along the knobs'
    // and the enclosure's curves. An enlarged 1x face would differ by many
    // levels along every edge.
   #if JUCE_MAJOR_VERSION >= 8
    constexpr int oneLevelOffAt2x = 1600;
   #else
    constexpr int oneLevelOffAt2x = 16;
   #endif
    juce::Image grabbed;
    const auto pedalAt = waitForPedal (window, pedal, grabbed, oneLevelOffAt2x);
    if (! pedalAt.has_value())
        keepForInspection (grabbed, pedal, GetParam().name);
    EXPECT_TRUE (pedalAt.has_value()) << "the " << grabbed.getWidth() << " by " << grabbed.getHeight()
                                      << " window does not show the face as painted at scale 2\n" << home.appLog();

    const auto status = app->stop (SIGTERM, std::chrono::seconds (10));
    ASSERT_TRUE (status.has_value()) << "still running 10 s after SIGTERM\n" << home.appLog();
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << ChildProcess::describeStatus (*status);
}

INSTANTIATE_TEST_SUITE_P (
    Desktops, StandaloneHiDpi,
    testing::Values (HiDpiCase { "XSettingsDpiFromASettingsDaemon", [] { return std::make_unique<SettingsDaemon>(); } },
                     HiDpiCase { "XftDpiResource", [] { return std::make_unique<Resources>(); } }),
    [] (const testing::TestParamInfo<HiDpiCase>& param) { return std::string (param.param.name); });
