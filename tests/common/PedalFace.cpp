/*
 * Gets a reference picture by running the snapshot tool as a child process that writes a temporary
 * PNG, then compares it pixel by pixel with what a window showed. A failed run gives an invalid
 * image, which the comparison reports as a difference, so it cannot pass for a match.
 */
#include "PedalFace.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>

namespace kr9test
{
juce::Image pedalSnapshot (const juce::StringArray& settings)
{
    const auto png = juce::File::createTempFile (".png");
    juce::StringArray command { KR9_SNAPSHOT_TOOL, png.getFullPathName() };
    command.addArray (settings);
    juce::ChildProcess tool;
    if (! tool.start (command) || ! tool.waitForProcessToFinish (30000) || tool.getExitCode() != 0)
        return {};
    auto image = juce::ImageFileFormat::loadFrom (png);
    png.deleteFile();
    return image;
}

std::string faceDifferences (const juce::Image& shown, const juce::Image& pedal)
{
    if (! shown.isValid() || ! pedal.isValid() || shown.getWidth() < pedal.getWidth() || shown.getHeight() < pedal.getHeight())
        return "nothing to compare";
    int oneLevel = 0, more = 0;
    juce::Rectangle<int> where; // of the pixels that differ by more than a level
    for (int y = 0; y < pedal.getHeight(); ++y)
        for (int x = 0; x < pedal.getWidth(); ++x)
        {
            const auto want = pedal.getPixelAt (x, y), got = shown.getPixelAt (x, y);
            // The largest gap among red, green and blue decides; alpha is not compared. Gaps of 2,
            // 0 and 1 count as 2, so the pixel goes into more, not oneLevel.
            const int most = std::max ({ std::abs (want.getRed() - got.getRed()), std::abs (want.getGreen() - got.getGreen()),
                                         std::abs (want.getBlue() - got.getBlue()) });
            oneLevel += most == 1 ? 1 : 0;
            if (most > 1)
            {
                where = more == 0 ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
                ++more;
            }
        }
    if (more == 0 && oneLevel <= knobEdgePixelsOneLevelOff)
        return {};
    return std::to_string (more) + " pixels differ" + (more > 0 ? " within " + where.toString().toStdString() : "") + ", "
         + std::to_string (oneLevel) + " by one level";
}
} // namespace kr9test
