#include "WineWindowFace.h"

#include "ChildProcess.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kr9test
{
namespace
{
// Windows draws the lettering with its own fonts and glyph rasteriser (under
// Wine, Wine's), so the letters' pixels differ from the Linux snapshot's;
// everything else is the framework's own software renderer on both and must
// be the same. Each box is a line of the face's lettering (Kr9Editor::paint
// and the knobs' readouts), grown by the few pixels a wider font reaches
// past its box.
const juce::Rectangle<int> letteringBoxes[] {
    { 0, 12, 280, 28 },  // Q U E L M A R   P E D A L S
    { 0, 34, 280, 44 },  // KR-9
    { 0, 72, 280, 24 },  // R E V E R B
    { 150, 98, 116, 20 }, // ON / BYPASS beside the LED
    { 0, 118, 280, 22 }, // DECAY  TONE  LEVEL
    { 0, 356, 280, 20 }, // T R U E   B Y P A S S
    { 0, 374, 280, 20 }, // Quelmar Pedals KR-9 Reverb
};

constexpr int faceWidth = 280;

bool inLettering (int x, int y, int scale)
{
    for (const auto& box : letteringBoxes)
        if ((box * scale).contains (x, y))
            return true;
    return false;
}
} // namespace

FaceComparison compareFace (const juce::Image& shown, juce::Point<int> at, const juce::Image& pedal)
{
    const int scale = pedal.getWidth() / faceWidth;
    FaceComparison result;
    result.inLetteringAllowed = scale == 1 ? letteringPixelsAllowed : letteringPixelsAllowedAt2x;
    for (int y = 0; y < pedal.getHeight(); ++y)
        for (int x = 0; x < pedal.getWidth(); ++x)
        {
            const auto want = pedal.getPixelAt (x, y), got = shown.getPixelAt (at.x + x, at.y + y);
            const int most = std::max ({ std::abs (want.getRed() - got.getRed()), std::abs (want.getGreen() - got.getGreen()),
                                         std::abs (want.getBlue() - got.getBlue()) });
            if (most == 0)
                continue;
            if (inLettering (x, y, scale))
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

std::optional<juce::Point<int>> waitToLocateFace (AppWindow& window, const juce::Image& pedal, juce::Image& grabbed, int seconds,
                                                  const std::string& keptAs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    while (true)
    {
        grabbed = window.grab();
        if (const auto at = locateFace (grabbed, pedal))
            return at;
        if (std::chrono::steady_clock::now() > deadline)
        {
            keepForInspection (grabbed, keptAs);
            return std::nullopt;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
}

FaceComparison waitForFace (AppWindow& window, juce::Point<int> at, const juce::Image& pedal, juce::Image& grabbed,
                            const std::string& keptAs)
{
    FaceComparison c;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    do
    {
        grabbed = window.grab();
        if (grabbed.getWidth() >= at.x + pedal.getWidth() && grabbed.getHeight() >= at.y + pedal.getHeight())
        {
            c = compareFace (grabbed, at, pedal);
            if (c.isTheFace())
                break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    } while (std::chrono::steady_clock::now() < deadline);
    if (! c.isTheFace())
        keepForInspection (grabbed, keptAs);
    return c;
}

void keepForInspection (const juce::Image& image, const std::string& name)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("wine-" + name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

std::string fromEnvironment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? value : "";
}

std::map<std::string, std::string> wineEnvironment (const juce::File& prefix)
{
    return { { "WINEPREFIX", prefix.getFullPathName().toStdString() },
             { "WINEDEBUG", "-all" },
             { "WINEDLLOVERRIDES", "mscoree,mshtml=" } };
}

std::string prepareWinePrefix (const std::string& wine, const juce::File& prefix, const juce::File& log)
{
    const auto environment = wineEnvironment (prefix);
    const auto logPath = log.getFullPathName().toStdString();
    if (! prefix.getChildFile ("system.reg").existsAsFile())
    {
        ChildProcess boot (wine, { "wineboot", "--init" }, environment, logPath);
        if (! boot.waitForExit (std::chrono::seconds (180)).has_value())
            return "Wine did not make its prefix";
    }
    // Wine's Direct3D without OpenGL (no3d): the framework asks DXGI for the
    // displays as its windows open and uses the answer unchecked, and so
    // Wine's DXGI answers without needing OpenGL from the private X server.
    // (In a Wine session shared with the console tests it once gave none, and
    // the app crashed in the framework's display code.) The windows are
    // GDI's either way.
    ChildProcess prepare (wine, { "reg", "add", "HKCU\\Software\\Wine\\Direct3D", "/v", "renderer", "/t", "REG_SZ", "/d", "no3d", "/f" },
                          environment, logPath);
    const auto prepared = prepare.waitForExit (std::chrono::seconds (120));
    if (! prepared.has_value() || *prepared != 0)
        return "Wine did not take the renderer setting\n" + log.loadFileAsString().toStdString();
    return "";
}

std::string windowsPath (const juce::File& file)
{
    return "Z:" + file.getFullPathName().replaceCharacter ('/', '\\').toStdString();
}
} // namespace kr9test
