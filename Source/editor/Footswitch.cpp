/*
 * Brings key presses and accessibility actions together in stomp(), which flips the bypass
 * parameter and then calls onStomp. The switch keeps no on/off state of its own: isDown() reads
 * the parameter each time. Focus changes go to focusMark, and a repaint follows only when the mark
 * changes.
 */
#include "Footswitch.h"

namespace
{
class FootswitchAccessibility : public juce::AccessibilityHandler
{
public:
    explicit FootswitchAccessibility (Footswitch& footswitchIn)
        : AccessibilityHandler (footswitchIn, juce::AccessibilityRole::toggleButton,
                                juce::AccessibilityActions()
                                    .addAction (juce::AccessibilityActionType::press, [&footswitchIn] { footswitchIn.stomp(); })
                                    .addAction (juce::AccessibilityActionType::toggle, [&footswitchIn] { footswitchIn.stomp(); })),
          footswitch (footswitchIn)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        // Checked is worked out from the parameter on each query, so it also follows changes made
        // by the host.
        const auto state = AccessibilityHandler::getCurrentState().withCheckable();
        return footswitch.isDown() ? state.withChecked() : state;
    }

private:
    Footswitch& footswitch;
};
} // namespace

Footswitch::Footswitch()
{
    setTitle ("Bypass");
    // Without this the component gets no focus and keyPressed is not reached.
    setWantsKeyboardFocus (true);
    // The editor takes the clicks (and the app's right-click menu).
    setInterceptsMouseClicks (false, false);
}

bool Footswitch::isDown() const
{
    // The parameter's value is normalised to 0..1, so half way and above counts as down.
    return parameter != nullptr && parameter->getValue() >= 0.5f;
}

void Footswitch::stomp()
{
    if (parameter == nullptr)
        return;

    // One notifying write, as a press of the painted switch makes.
    parameter->setValueNotifyingHost (isDown() ? 0.0f : 1.0f);

    // Runs after the write, so a callback that asks isDown() gets the new state.
    if (onStomp != nullptr)
        onStomp();
}

void Footswitch::stateChanged()
{
    // There may be no handler, for instance while the component is not in a window.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

bool Footswitch::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes the key on, so shortcuts such as Ctrl+Space don't stomp.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key != juce::KeyPress::spaceKey && key != juce::KeyPress::returnKey)
        return false;

    stomp();
    return true;
}

void Footswitch::focusGained (FocusChangeType cause)
{
    if (focusMark.gained (cause))
        repaint();
}

void Footswitch::focusLost (FocusChangeType)
{
    if (focusMark.lost())
        repaint();
}

void Footswitch::paint (juce::Graphics& g)
{
    // The switch itself is the editor's drawing; only the mark is this one's.
    focusMark.draw (g, getLocalBounds().toFloat().reduced (2.0f));
}

std::unique_ptr<juce::AccessibilityHandler> Footswitch::createAccessibilityHandler()
{
    return std::make_unique<FootswitchAccessibility> (*this);
}
