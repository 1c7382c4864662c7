// The standalone app on a machine with no sound card and no JACK server, as
// in CI: it starts, shows the pedal as the snapshot tool renders it, says that
// no audio device is open, and quits cleanly. Needs an X display: ctest runs
// it through tools/with-xvfb.sh.

#include "JackServer.h"
#include "StandaloneFixture.h"

#include <csignal>
#include <sys/wait.h>

using namespace kr9test;

namespace
{
struct NoDeviceCase
{
    const char* name;
    bool jackChosenBefore; // a saved set-up naming JACK, whose server is not running
    bool quitBySignal;     // SIGTERM, or the window's close
    // The audio settings opened from the notice first. Only with SIGTERM: a
    // WM_DELETE_WINDOW sent to the main window while the settings dialog is
    // up is now and then not acted on by the framework (about one run in
    // five here), so that pairing would make the test flaky.
    bool settingsOpen;
};

class StandaloneWithoutAudioDevice : public testing::TestWithParam<NoDeviceCase>
{
};

// Kept next to the test's log when the window does not look as expected.
void keepForInspection (const juce::Image& image, const std::string& caseName)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("standalone-window-" + caseName + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

TEST_P (StandaloneWithoutAudioDevice, ShowsThePedalAndTheNoticeThenQuitsCleanly)
{
    const auto& which = GetParam();
    AppWindow window;
    ASSERT_TRUE (window.hasDisplay()) << "needs an X display (ctest runs this under tools/with-xvfb.sh)";
    window.movePointerAway();

    AppHome home;
    if (which.jackChosenBefore)
        home.writeSettings (jackAudioSetupXml (48000, 1024), std::nullopt);
    const auto pedal = pedalSnapshot (home);
    ASSERT_TRUE (pedal.isValid()) << "the snapshot tool gave no image";

    auto app = home.launchApp (unusedJackServerName());
    ASSERT_TRUE (window.waitFor (appTitle, 20000)) << "no window titled " << appTitle << "\n" << home.appLog();

    juce::Image grabbed;
    const auto pedalAt = waitForPedal (window, pedal, grabbed);
    if (! pedalAt.has_value())
        keepForInspection (grabbed, which.name);
    ASSERT_TRUE (pedalAt.has_value()) << "the window does not show the pedal as the snapshot does\n" << home.appLog();

    // Right under the pedal, the notice that no audio device is open.
    const auto noticeAt = findImage (grabbed, noAudioDeviceNotice (pedal.getWidth()));
    if (! noticeAt.has_value())
        keepForInspection (grabbed, which.name);
    ASSERT_TRUE (noticeAt.has_value()) << "no notice that no audio device is open";
    EXPECT_EQ (*noticeAt, pedalAt->translated (0, pedal.getHeight()));

    // The notice's button leads to the audio settings (device, rate, buffer
    // size), which stay open while the app is asked to quit.
    if (which.settingsOpen)
    {
        window.click (*noticeAt + noticeSettingsButtonCentre (pedal.getWidth()));
        AppWindow dialog;
        EXPECT_TRUE (dialog.waitFor ("Audio/MIDI Settings", 10000)) << "the audio settings did not open";
    }

    if (which.quitBySignal)
        app->sendSignal (SIGTERM);
    else
        window.requestClose();

    const auto status = app->waitForExit (std::chrono::seconds (10));
    ASSERT_TRUE (status.has_value()) << "still running 10 s after being asked to quit\n" << home.appLog();
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0)
        << ChildProcess::describeStatus (*status) << "\n" << home.appLog();

    // Written on the way out: the input stays muted, the pedal's state is
    // kept, and a device chosen before survives a run in which it was missing.
    const auto settings = home.readSettings();
    EXPECT_TRUE (settings->getBoolValue ("shouldMuteInput", false));
    EXPECT_TRUE (settings->containsKey ("filterState"));
    if (which.jackChosenBefore)
    {
        const auto setup = settings->getXmlValue ("audioSetup");
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
    }
}

INSTANTIATE_TEST_SUITE_P (Cases,
                          StandaloneWithoutAudioDevice,
                          testing::Values (NoDeviceCase { "FirstStartClosedFromTheWindow", false, false, false },
                                           NoDeviceCase { "FirstStartEndedBySigtermWithSettingsOpen", false, true, true },
                                           NoDeviceCase { "JackServerNotRunningClosedFromTheWindow", true, false, false },
                                           NoDeviceCase { "JackServerNotRunningEndedBySigtermWithSettingsOpen", true, true, true }),
                          [] (const testing::TestParamInfo<NoDeviceCase>& caseInfo) { return std::string (caseInfo.param.name); });
