#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The status LED and the word beside it for assistive technology: a
// read-only text titled "Status" whose value is "ON" or "BYPASS", announced
// when it changes, whoever changed it (the footswitch, the host's
// automation, a restored state). The editor paints the LED and the word;
// this draws nothing and takes no clicks.
class PedalStatus : public juce::Component
{
public:
    PedalStatus();
    ~PedalStatus() override = default;

    static juce::String wordFor (bool bypassed) { return bypassed ? "BYPASS" : "ON"; }

    const juce::String& getWord() const noexcept { return word; }

    // Announces the new word when it differs from the one shown (unless told
    // not to: the state an editor opens with is no change).
    void show (bool bypassed, bool announceChange = true);

    // How a change is announced: by default through the framework, to the
    // platform's screen reader (Windows and macOS; nothing on Linux).
    std::function<void (const juce::String&)> announce;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::String word = wordFor (false);

    JUCE_DECLARE_NON_COPYABLE (PedalStatus)
};
