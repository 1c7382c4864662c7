#pragma once

#include <juce_core/juce_core.h>

namespace kr9cli
{
// A one-line progress bar on stderr, shown only when stderr is a terminal
// and the job is long enough to be worth watching; silent otherwise.
class Progress
{
public:
    Progress (juce::int64 total, double seconds, const juce::String& label);
    ~Progress();

    void update (juce::int64 done);

private:
    juce::int64 total;
    juce::String label;
    bool visible;
    int shownPercent = -1;
};
} // namespace kr9cli
