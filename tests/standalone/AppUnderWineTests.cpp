// The Windows app, "KR-9 Reverb.exe", run under Wine on a private X server
// with no sound card: its window shows the pedal as the Linux snapshot tool
// paints it (up to the lettering, which Windows' text rendering draws its own
// way), the LED lit, the notice that no audio device is open under it, and a
// click on the footswitch bypasses the pedal (LED off). Closed from the
// window, it keeps the bypass in its settings where the Windows app keeps
// them (%APPDATA%).
//
// This program is the Linux build's; the Windows build's tests run it
// (tests/win64/CMakeLists.txt), naming the app and how to run it:
//   KR9_WINE64      Wine's 64-bit loader
//   KR9_WINE_APP    the app's .exe
//   KR9_WINEPREFIX  a Wine prefix of this test's own, made on its first use.
// Not the one the other Windows tests share: the first program of a Wine
// session makes its desktop, and theirs, console programs started with no
// display, would leave the app's windows nowhere to show.
// Needs an X display: it runs through tools/with-xvfb.sh.

#include "NoAudioDeviceNotice.h"
#include "StandaloneFixture.h"
#include "WineWindowFace.h"
#include "../common/PedalFace.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <chrono>
#include <sys/wait.h>
#include <cstdlib>
#include <thread>

using namespace kr9test;

namespace
{
// The app's settings in the prefix: %APPDATA% of Wine's user.
juce::File windowsSettingsFile (const juce::File& prefix)
{
    for (const auto& user : prefix.getChildFile ("drive_c/users").findChildFiles (juce::File::findDirectories, false))
    {
        const auto roaming = user.getChildFile ("AppData/Roaming");
        if (roaming.isDirectory() && user.getFileName() != "Public")
            return roaming.getChildFile ("Quelmar Pedals/KR-9 Reverb/KR-9 Reverb.settings");
    }
    return {};
}
} // namespace

TEST (AppUnderWine, ShowsTheFaceAndTheNoticeAndTheFootswitchBypasses)
{
    const auto wine = fromEnvironment ("KR9_WINE64"), app = fromEnvironment ("KR9_WINE_APP");
    const juce::File prefix (fromEnvironment ("KR9_WINEPREFIX"));
    ASSERT_FALSE (wine.empty() || app.empty() || prefix.getFullPathName().isEmpty())
        << "KR9_WINE64, KR9_WINE_APP and KR9_WINEPREFIX name Wine's loader, the Windows app and the test's prefix";
    const auto environment = wineEnvironment (prefix);

    AppWindow window;
    ASSERT_TRUE (window.hasDisplay()) << "needs an X display (ctest runs this under tools/with-xvfb.sh)";
    window.movePointerAway();

    AppHome home;
    const auto pedal = pedalSnapshot (home);
    const auto bypassed = pedalSnapshot (juce::StringArray { "--bypass" });
    ASSERT_TRUE (pedal.isValid() && bypassed.isValid()) << "the snapshot tool gave no image";

    const auto prepared = prepareWinePrefix (wine, prefix, home.file ("prefix.log"));
    ASSERT_EQ (prepared, "");

    // A first start: no settings from an earlier run.
    const auto settings = windowsSettingsFile (prefix);
    ASSERT_NE (settings, juce::File()) << "no user's application data folder in " << prefix.getFullPathName();
    settings.deleteFile();

    ChildProcess wineApp (wine, { app }, environment, home.file ("app.log").getFullPathName().toStdString());
    ASSERT_TRUE (window.waitFor (appTitle, 60000)) << "no window titled " << appTitle << "\n" << home.appLog();

    juce::Image grabbed;
    const auto at = waitToLocateFace (window, pedal, grabbed, 20, "app-window-no-face");
    ASSERT_TRUE (at.has_value()) << "the window does not show the pedal\n" << home.appLog();

    // The face with the LED lit.
    auto shown = waitForFace (window, *at, pedal, grabbed, "app-window-lit");
    std::cout << "face with the LED lit: " << describe (shown) << "\n";
    EXPECT_EQ (shown.outsideLettering, 0) << describe (shown);
    EXPECT_LE (shown.inLettering, letteringPixelsAllowed) << describe (shown);

    // Under the face, the notice's strip: no sound card under Wine here.
    {
        int noticeColoured = 0;
        const int top = at->y + pedal.getHeight();
        for (int y = top; y < top + NoAudioDeviceNotice::height && y < grabbed.getHeight(); ++y)
            for (int x = at->x; x < at->x + pedal.getWidth(); ++x)
                noticeColoured += grabbed.getPixelAt (x, y).getARGB() == NoAudioDeviceNotice::backgroundArgb ? 1 : 0;
        // Most of it, less the button and the message's letters.
        EXPECT_GT (noticeColoured, pedal.getWidth() * NoAudioDeviceNotice::height / 2)
            << "no notice that no audio device is open under the face";
    }

    // The footswitch, clicked, bypasses: the face then shows the LED off.
    window.click (*at + footswitchInFace);
    window.movePointerAway();
    shown = waitForFace (window, *at, bypassed, grabbed, "app-window-bypassed");
    std::cout << "face bypassed: " << describe (shown) << "\n";
    EXPECT_EQ (shown.outsideLettering, 0) << "the footswitch did not bypass: " << describe (shown);
    EXPECT_LE (shown.inLettering, letteringPixelsAllowed) << describe (shown);

    // Closed from the window, it keeps the bypass in its settings, in the
    // Windows user's application data folder.
    window.requestClose();
    const auto status = wineApp.waitForExit (std::chrono::seconds (20));
    ASSERT_TRUE (status.has_value()) << "still running 20 s after its close\n" << home.appLog();
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << ChildProcess::describeStatus (*status) << "\n" << home.appLog();
    ASSERT_TRUE (settings.existsAsFile()) << "no settings at " << settings.getFullPathName();
    juce::PropertiesFile kept (settings, juce::PropertiesFile::Options());
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (kept.getValue ("filterState"))) << "no pedal state kept";
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    float bypass = -1.0f;
    for (const auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
        if (parameter->getStringAttribute ("id") == "bypass")
            bypass = (float) parameter->getDoubleAttribute ("value");
    EXPECT_EQ (bypass, 1.0f) << "the bypass was not kept";
}
