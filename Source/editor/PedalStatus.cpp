/*
 * Holds the bypass state as one word and exposes it to assistive technology. show() stores a
 * changed word and hands it to announce, which signals the new value and then has it spoken;
 * StatusText reads the word back through its reference to the component.
 */
#include "PedalStatus.h"

namespace
{
class StatusText : public juce::AccessibilityTextValueInterface
{
public:
    explicit StatusText (const PedalStatus& statusIn) : status (statusIn) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return status.getWord(); }
    void setValueAsString (const juce::String&) override {}

private:
    const PedalStatus& status;
};
} // namespace

PedalStatus::PedalStatus()
{
    setTitle ("Status");
    setInterceptsMouseClicks (false, false);

    announce = [this] (const juce::String& newWord)
    {
        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
        juce::AccessibilityHandler::postAnnouncement (newWord, juce::AccessibilityHandler::AnnouncementPriority::medium);
    };
}

void PedalStatus::show (bool bypassed, bool announceChange)
{
    const auto newWord = wordFor (bypassed);
    if (newWord == word)
        return;

    // Stored before announcing, since the value-changed event can make a screen reader ask
    // StatusText for the word straight away.
    word = newWord;
    if (announceChange && announce != nullptr)
        announce (word);
}

std::unique_ptr<juce::AccessibilityHandler> PedalStatus::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::staticText, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<StatusText> (*this) });
}
