#pragma once

#include "AppWindow.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <optional>
#include <string>

// A Windows program's window under Wine, looked at beside the Linux snapshot
// tool's picture of the face, for the window tests that run the Windows
// builds (the app's, the plug-in editors' in a Win32 host's window); and the
// Wine prefix such a test runs in.
namespace kr9test
{
// The tolerance Windows' text rendering needs, measured under Wine 8.0 here:
// in the app's window 1097 of the 46,560 pixels in the lettering's boxes
// differ with the LED lit, 1171 with the pedal bypassed ("BYPASS" is longer
// than "ON"); the plug-ins' editors in a Win32 host's window give the same
// counts at 1x, and 1849 and 2009 of the 186,240 at 2x (Windows draws the
// letters afresh at twice the size, not scaled); outside the boxes none
// differs at all. Each limit leaves a fifth for another font version and
// still fails a face whose lettering is missing or in the wrong place.
inline constexpr int letteringPixelsAllowed = 1400;
inline constexpr int letteringPixelsAllowedAt2x = 2400;

// Where a click stomps on the footswitch, from the face's top left at 1x.
inline const juce::Point<int> footswitchInFace { 140, 322 };

struct FaceComparison
{
    int outsideLettering = 0; // pixels that differ at all where no letter is
    int inLettering = 0;      // pixels that differ at all within the lettering's boxes
    int inLetteringAllowed = letteringPixelsAllowed;
    juce::Rectangle<int> outsideWhere;

    bool isTheFace() const { return outsideLettering == 0 && inLettering <= inLetteringAllowed; }
};

// The face at `at` in `shown` beside the snapshot's `pedal`, painted at 1x
// or 2x (which its size tells).
FaceComparison compareFace (const juce::Image& shown, juce::Point<int> at, const juce::Image& pedal);
std::string describe (const FaceComparison& comparison);

// Where in the window the face sits: the position with the fewest pixels
// differing outside the lettering, if that is few enough to be the face.
std::optional<juce::Point<int>> locateFace (const juce::Image& shown, const juce::Image& pedal);

// Grabs the window until the face shows, for up to `seconds`; its position.
// If it never shows, the last grab is kept for inspection as `keptAs`.
std::optional<juce::Point<int>> waitToLocateFace (AppWindow& window, const juce::Image& pedal, juce::Image& grabbed, int seconds,
                                                  const std::string& keptAs);

// Waits until the window shows the face as wanted at `at` (the first paint,
// or the one after a click, may still be on its way); the last comparison
// either way, and the last grab kept for inspection as `keptAs` if it is not
// the face.
FaceComparison waitForFace (AppWindow& window, juce::Point<int> at, const juce::Image& pedal, juce::Image& grabbed,
                            const std::string& keptAs);

// Saves a grabbed window in the working folder for a failure to be looked at.
void keepForInspection (const juce::Image& image, const std::string& name);

// A variable of the test's environment, "" when unset.
std::string fromEnvironment (const char* name);

// What Wine's programs run with in a Wine prefix of the test's own: quiet,
// and no prompt to install Wine's .NET and browser engine into it.
std::map<std::string, std::string> wineEnvironment (const juce::File& prefix);

// Makes the prefix on its first use and sets it up for windows on a private
// X server; "" when done, else what went wrong. The prefix is not the one the
// console tests share: the first program of a Wine session makes its
// desktop, and theirs, started with no display, would leave the windows
// nowhere to show.
std::string prepareWinePrefix (const std::string& wine, const juce::File& prefix, const juce::File& log);

// Z:\... for a path on this machine, as a Windows program is given it.
std::string windowsPath (const juce::File& file);
} // namespace kr9test
