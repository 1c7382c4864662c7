#include "PedalKnob.h"

#include <cmath>
#include <utility>

PedalKnob::PedalKnob()
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    // The framework's defaults except that no modifier swaps plain dragging
    // for velocity dragging: Ctrl-drag moves like a plain drag.
    setVelocityModeParameters (1.0, 1, 0.0, false);

    // Focus by a click or by Tab, so the keys can move the knob.
    setWantsKeyboardFocus (true);
}

juce::String PedalKnob::valueText()
{
    if (hostParameter != nullptr)
        return hostParameter->getCurrentValueAsText();

    return getTextFromValue (getValue());
}

void PedalKnob::tellMoved() const
{
    if (onPlayerMove != nullptr)
        onPlayerMove();
}

void PedalKnob::tellReleased() const
{
    if (onPlayerRelease != nullptr)
        onPlayerRelease();
}

void PedalKnob::mouseDown (const juce::MouseEvent& event)
{
    pressOpenedMenu = event.mods.isPopupMenu();

    if (pressOpenedMenu)
    {
        if (onMenuRequested != nullptr)
            onMenuRequested();
        else
            showHostMenu (event.position);
        return;
    }

    heldByMouse = true;
    lastMousePosition = travelledPosition = event.position;
    juce::Slider::mouseDown (event);
    tellMoved();
}

void PedalKnob::mouseDrag (const juce::MouseEvent& event)
{
    if (pressOpenedMenu)
        return;

    // The slider measures a drag from where it began, so a fine stretch is
    // replayed as a shorter one: Shift may be pressed or let go mid-drag
    // without the knob jumping.
    const auto moved = event.position - lastMousePosition;
    lastMousePosition = event.position;
    travelledPosition += event.mods.isShiftDown() ? moved * (float) fineTravel : moved;

    juce::Slider::mouseDrag (event.withNewPosition (travelledPosition));
    tellMoved();
}

void PedalKnob::mouseUp (const juce::MouseEvent& event)
{
    if (std::exchange (pressOpenedMenu, false))
        return;

    heldByMouse = false;
    juce::Slider::mouseUp (event.withNewPosition (travelledPosition));
    tellReleased();
}

void PedalKnob::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        return;

    // The framework returns the knob to its default inside one drag notification,
    // which the attachment makes one host gesture.
    juce::Slider::mouseDoubleClick (event);
    tellMoved();
    tellReleased();
}

void PedalKnob::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    auto turn = wheel;

    if (event.mods.isShiftDown())
    {
        turn.deltaX *= (float) fineTravel;
        turn.deltaY *= (float) fineTravel;
    }

    juce::Slider::mouseWheelMove (event, turn);
    tellMoved();
    tellReleased();
}

bool PedalKnob::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const double now = valueToProportionOfLength (getValue());
    double target = 0.0;

    if (key == juce::KeyPress::upKey || key == juce::KeyPress::rightKey)
        target = now + smallStep;
    else if (key == juce::KeyPress::downKey || key == juce::KeyPress::leftKey)
        target = now - smallStep;
    else if (key == juce::KeyPress::pageUpKey)
        target = now + largeStep;
    else if (key == juce::KeyPress::pageDownKey)
        target = now - largeStep;
    else if (key == juce::KeyPress::homeKey)
        target = 0.0;
    else if (key == juce::KeyPress::endKey)
        target = 1.0;
    else
        return false;

    moveToProportion (juce::jlimit (0.0, 1.0, target));
    tellMoved();
    tellReleased();
    return true;
}

void PedalKnob::setValueFromAssistance (double value)
{
    if (! std::isfinite (value) || heldByMouse)
        return;

    moveToProportion (valueToProportionOfLength (juce::jlimit (getMinimum(), getMaximum(), value)));
    tellMoved();
    tellReleased();
}

void PedalKnob::focusGained (FocusChangeType cause)
{
    if (focusMark.gained (cause))
        repaint();
}

void PedalKnob::focusLost (FocusChangeType)
{
    if (focusMark.lost())
        repaint();
}

void PedalKnob::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
    focusMark.draw (g, getLocalBounds().toFloat().reduced (1.0f));
}

void PedalKnob::moveToProportion (double proportion)
{
    // At an end already: nothing to tell the host.
    if (juce::approximatelyEqual (proportion, valueToProportionOfLength (getValue())))
        return;

    // The attachment writes the parameter with host notification; the gesture
    // around it makes the move one step in the host's undo history.
    if (hostParameter != nullptr)
        hostParameter->beginChangeGesture();

    setValue (proportionOfLengthToValue (proportion), juce::sendNotificationSync);

    if (hostParameter != nullptr)
        hostParameter->endChangeGesture();
}

void PedalKnob::showHostMenu (juce::Point<float> position) const
{
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();

    if (editor == nullptr || hostParameter == nullptr)
        return;

    auto* host = editor->getHostContext();

    if (host == nullptr)
        return;

    if (auto menu = host->getContextMenuForParameter (hostParameter))
        menu->showNativeMenu (editor->getLocalPoint (this, position).roundToInt());
}
