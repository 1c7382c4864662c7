/*
 * Redraws one terminal line in place as samples are reported done, and blanks it on destruction;
 * whether to show it is decided once, at construction.
 */
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace kr9cli
{
namespace
{
// Shorter jobs finish before a bar would tell anybody anything.
constexpr double minimumSecondsForBar = 20.0;
constexpr int barWidth = 30;
} // namespace

Progress::Progress (juce::int64 totalSamples, double seconds, const juce::String& text)
    : total (juce::jmax<juce::int64> (1, totalSamples)),
      label (text),
      visible (::isatty (STDERR_FILENO) == 1 && seconds >= minimumSecondsForBar)
{
}

Progress::~Progress()
{
    // Still -1 if nothing was drawn. The padding outruns the drawn line, which is 38 columns plus
    // the label.
    if (visible && shownPercent >= 0)
        std::fprintf (stderr, "\r%*s\r", barWidth + 16 + label.length(), "");
}

void Progress::update (juce::int64 done)
{
    if (! visible)
        return;

    // The constructor keeps total at 1 or more, so an empty job cannot divide by zero.
    const int percent = (int) juce::jlimit<juce::int64> (0, 100, done * 100 / total);

    if (percent == shownPercent)
        return;

    shownPercent = percent;
    // Rounds down: 99% fills 29 of 30 cells, so only 100% looks full.
    const int filled = percent * barWidth / 100;
    std::fprintf (stderr, "\r%s [%s%s] %3d%%", label.toRawUTF8(),
                  juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString (".", barWidth - filled).toRawUTF8(),
                  percent);
    std::fflush (stderr);
}
} // namespace kr9cli
