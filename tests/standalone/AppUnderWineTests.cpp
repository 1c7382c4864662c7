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
std::string fromEnvironment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? value : "";
}

// Windows draws the lettering with its own fonts and glyph rasteriser (under
// Wine, Wine's), so the letters' pixels differ from the Linux snapshot's; everything else is
// the framework's own software renderer on both and must be the same. Each
// box is a line of the face's lettering (Kr9Editor::paint and the knobs'
// readouts), grown by the few pixels a wider font reaches past its box.
const juce::Rectangle<int> letteringBoxes[] {
    { 0, 12, 280, 28 },  // Q U E L M A R   P E D A L S
    { 0, 34, 280, 44 },  // KR-9
    { 0, 72, 280, 24 },  // R E V E R B
    { 150, 98, 116, 20 }, // ON / BYPASS beside the LED
    { 0, 118, 280, 22 }, // DECAY  TONE  LEVEL
    { 0, 356, 280, 20 }, // T R U E   B Y P A S S
    { 0, 374, 280, 20 }, // Quelmar Pedals KR-9 Reverb
};

// The tolerance Windows' text rendering needs, measured under Wine 8.0 here:
// 1097 of the 46,560 pixels in the boxes differ with the LED lit, 1171 with
// the pedal bypassed ("BYPASS" is longer than "ON"); outside the boxes none
// differs at all. The
// limit leaves a fifth for another font version and still fails a face whose
// lettering is missing or in the wrong place.
constexpr int letteringPixelsAllowed = 1400;

bool inLettering (int x, int y)
{
    for (const auto& box : letteringBoxes)
        if (box.contains (x, y))
            return true;
    return false;
}

struct FaceComparison
{
    int outsideLettering = 0; // pixels that differ at all where no letter is
    int inLettering = 0;      // pixels that differ at all within the lettering's boxes
    juce::Rectangle<int> outsideWhere;
};

FaceComparison compareFace (const juce::Image& shown, juce::Point<int> at, const juce::Image& pedal)
{
    FaceComparison result;
    for (int y = 0; y < pedal.getHeight(); ++y)
        for (int x = 0; x < pedal.getWidth(); ++x)
        {
            const auto want = pedal.getPixelAt (x, y), got = shown.getPixelAt (at.x + x, at.y + y);
            const int most = std::max ({ std::abs (want.getRed() - got.getRed()), std::abs (want.getGreen() - got.getGreen()),
                                         std::abs (want.getBlue() - got.getBlue()) });
            if (most == 0)
                continue;
            if (inLettering (x, y))
                ++result.inLettering;
            else
            {
                result.outsideWhere = result.outsideLettering == 0 ? juce::Rectangle<int> (x, y, 1, 1)
                                                                   : result.outsideWhere.getUnion ({ x, y, 1, 1 });
                ++result.outsideLettering;
            }
        }
    return result;
}

std::string describe (const FaceComparison& c)
{
    return std::to_string (c.outsideLettering) + " pixels differ outside the lettering"
         + (c.outsideLettering > 0 ? " within " + c.outsideWhere.toString().toStdString() : "") + ", "
         + std::to_string (c.inLettering) + " within it";
}

// Where in the window the face sits: the position with the fewest pixels
// differing outside the lettering, if that is few enough to be the face.
std::optional<juce::Point<int>> locateFace (const juce::Image& shown, const juce::Image& pedal)
{
    std::optional<juce::Point<int>> best;
    int fewest = pedal.getWidth() * pedal.getHeight() / 100;
    for (int top = 0; top + pedal.getHeight() <= shown.getHeight(); ++top)
        for (int left = 0; left + pedal.getWidth() <= shown.getWidth(); ++left)
        {
            const auto c = compareFace (shown, { left, top }, pedal);
            if (c.outsideLettering < fewest)
            {
                fewest = c.outsideLettering;
                best = juce::Point<int> (left, top);
            }
        }
    return best;
}

// Waits until the window shows the face as wanted (the first paint, or the
// one after a click, may still be on its way); the last comparison either way.
FaceComparison waitForFace (AppWindow& window, juce::Point<int> at, const juce::Image& pedal, juce::Image& grabbed)
{
    FaceComparison c;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    do
    {
        grabbed = window.grab();
        if (grabbed.getWidth() >= at.x + pedal.getWidth() && grabbed.getHeight() >= at.y + pedal.getHeight())
        {
            c = compareFace (grabbed, at, pedal);
            if (c.outsideLettering == 0 && c.inLettering <= letteringPixelsAllowed)
                break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    } while (std::chrono::steady_clock::now() < deadline);
    return c;
}

void keepForInspection (const juce::Image& image, const std::string& name)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("wine-app-window-" + name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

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
    const std::map<std::string, std::string> wineEnvironment {
        { "WINEPREFIX", prefix.getFullPathName().toStdString() },
        { "WINEDEBUG", "-all" },
        // No prompt to install Wine's .NET and browser engine into it.
        { "WINEDLLOVERRIDES", "mscoree,mshtml=" } };

    AppWindow window;
    ASSERT_TRUE (window.hasDisplay()) << "needs an X display (ctest runs this under tools/with-xvfb.sh)";
    window.movePointerAway();

    AppHome home;
    const auto pedal = pedalSnapshot (home);
    const auto bypassed = pedalSnapshot (juce::StringArray { "--bypass" });
    ASSERT_TRUE (pedal.isValid() && bypassed.isValid()) << "the snapshot tool gave no image";

    if (! prefix.getChildFile ("system.reg").existsAsFile())
    {
        ChildProcess boot (wine, { "wineboot", "--init" }, wineEnvironment, home.file ("prefix.log").getFullPathName().toStdString());
        ASSERT_TRUE (boot.waitForExit (std::chrono::seconds (180)).has_value()) << "Wine did not make its prefix";
    }
    // Wine's Direct3D without OpenGL (no3d): the framework asks DXGI for the
    // displays as its windows open and uses the answer unchecked, and so
    // Wine's DXGI answers without needing OpenGL from the private X server.
    // (In a Wine session shared with the console tests it once gave none, and
    // the app crashed in the framework's display code.) The windows are
    // GDI's either way.
    ChildProcess prepare (wine, { "reg", "add", "HKCU\\Software\\Wine\\Direct3D", "/v", "renderer", "/t", "REG_SZ", "/d", "no3d", "/f" }, wineEnvironment,
                          home.file ("prefix.log").getFullPathName().toStdString());
    const auto prepared = prepare.waitForExit (std::chrono::seconds (120));
    ASSERT_TRUE (prepared.has_value() && *prepared == 0) << "Wine did not take the renderer setting\n"
                                                         << home.file ("prefix.log").loadFileAsString();

    // A first start: no settings from an earlier run.
    const auto settings = windowsSettingsFile (prefix);
    ASSERT_NE (settings, juce::File()) << "no user's application data folder in " << prefix.getFullPathName();
    settings.deleteFile();

    ChildProcess wineApp (wine, { app }, wineEnvironment, home.file ("app.log").getFullPathName().toStdString());
    ASSERT_TRUE (window.waitFor (appTitle, 60000)) << "no window titled " << appTitle << "\n" << home.appLog();

    juce::Image grabbed;
    std::optional<juce::Point<int>> at;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! at.has_value() && std::chrono::steady_clock::now() < deadline)
    {
        grabbed = window.grab();
        at = locateFace (grabbed, pedal);
        if (! at.has_value())
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    if (! at.has_value())
        keepForInspection (grabbed, "no-face");
    ASSERT_TRUE (at.has_value()) << "the window does not show the pedal\n" << home.appLog();

    // The face with the LED lit.
    auto shown = waitForFace (window, *at, pedal, grabbed);
    std::cout << "face with the LED lit: " << describe (shown) << "\n";
    if (shown.outsideLettering != 0 || shown.inLettering > letteringPixelsAllowed)
        keepForInspection (grabbed, "lit");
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
    window.click (*at + juce::Point<int> (140, 322));
    window.movePointerAway();
    shown = waitForFace (window, *at, bypassed, grabbed);
    std::cout << "face bypassed: " << describe (shown) << "\n";
    if (shown.outsideLettering != 0 || shown.inLettering > letteringPixelsAllowed)
        keepForInspection (grabbed, "bypassed");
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
