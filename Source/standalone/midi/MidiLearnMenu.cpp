/*
 * Builds the pop-up menu for one control from the current map and sends the chosen item back to
 * the MIDI control object. The map is only read here, to word and tick the items; each change goes
 * through PedalMidiControl. The menu is asynchronous, so the choice arrives after the function
 * that opened it has returned.
 */
#include "MidiLearnMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::String controlName (kr9midi::Control control)
{
    switch (control)
    {
        case kr9midi::Control::decay: return "Decay";
        case kr9midi::Control::tone: return "Tone";
        case kr9midi::Control::level: return "Level";
        case kr9midi::Control::footswitch: return "Footswitch";
    }
    return {};
}
} // namespace

// Compares against each control's parameter ID, so "bypass" finds the footswitch; a parameter with
// no control gives nothing.
std::optional<kr9midi::Control> controlForParameter (const juce::String& parameterId)
{
    for (const auto control : kr9midi::allControls)
        if (parameterId == kr9midi::parameterId (control))
            return control;
    return std::nullopt;
}

void showMidiLearnMenu (PedalMidiControl& midiControl, kr9midi::Control control)
{
    using kr9midi::FootswitchMode;
    const auto& map = midiControl.map();
    const auto number = map.numberFor (control);
    // False when no learn is pending or another control is being learned; choosing Learn then
    // moves the pending learn to this control.
    const bool learningThis = map.controlBeingLearned() == control;

    // Item IDs start at 1 because JUCE reports 0 for a menu dismissed without a choice, which
    // falls to the default case below.
    enum { learn = 1, cancelLearn, toggleMode, followMode, clearAll };

    juce::PopupMenu menu;
    // Tests whether a number is bound, not its value, so CC 0 is shown as bound.
    menu.addSectionHeader (controlName (control) + (number ? ": MIDI CC " + juce::String (*number) : juce::String (": no MIDI CC")));
    if (learningThis)
        menu.addItem (cancelLearn, "Cancel MIDI Learn (waiting for a CC)");
    else
        menu.addItem (learn, "Learn MIDI CC");

    if (control == kr9midi::Control::footswitch)
    {
        menu.addSeparator();
        menu.addItem (toggleMode, "Each Press Toggles Bypass", true, map.footswitchMode() == FootswitchMode::toggle);
        menu.addItem (followMode, "Bypass Follows the CC (on above 63)", true, map.footswitchMode() == FootswitchMode::follow);
    }

    menu.addSeparator();
    menu.addItem (clearAll, "Clear All MIDI CCs");

    // The control object outlives any menu: both belong to the app's window,
    // which closes open menus before it goes.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [&midiControl, control] (int chosen)
                        {
                            switch (chosen)
                            {
                                case learn: midiControl.learn (control); break;
                                case cancelLearn: midiControl.cancelLearn(); break;
                                case toggleMode: midiControl.setFootswitchMode (FootswitchMode::toggle); break;
                                case followMode: midiControl.setFootswitchMode (FootswitchMode::follow); break;
                                case clearAll: midiControl.clearMap(); break;
                                default: break;
                            }
                        });
}
