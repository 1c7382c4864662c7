// The pedal as assistive technology meets it, read through the framework's
// own accessibility handlers (the interface its Windows and macOS bridges
// serve screen readers from): what each control is, what it is called, what
// it holds, what it does, in what order, and what a keyboard player sees.
// Handlers exist only for components in a window: ctest runs this through
// tools/with-xvfb.sh.

#include "EditorTestSupport.h"
#include "../hosted/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Role = juce::AccessibilityRole;
using Action = juce::AccessibilityActionType;

// The pedal's editor in a window of its own.
struct WindowRig
{
    // The editor's initialiser calls into the processor, so the processor has to be declared
    // first. A test may reset this pointer early, because the destructor touches only the editor.
    std::unique_ptr<Kr9Processor> processor = std::make_unique<Kr9Processor>();
    std::unique_ptr<Kr9Editor> editor { static_cast<Kr9Editor*> (processor->createEditorIfNeeded()) };

    WindowRig()
    {
        editor->setVisible (true);
        editor->addToDesktop (0);
    }

    ~WindowRig()
    {
        editor->removeFromDesktop();
        editor = nullptr;
    }

    juce::AccessibilityHandler& handlerOf (juce::Component& component)
    {
        // JUCE makes the handler on demand and gives null for a component outside a window, so the
        // rig's window has to be open before this is called.
        auto* handler = component.getAccessibilityHandler();
        EXPECT_NE (handler, nullptr);
        return *handler;
    }

    juce::AccessibilityHandler& knob (size_t index) { return handlerOf (*Kr9EditorProbe::knobs (*editor)[index]); }
    juce::AccessibilityHandler& footswitch() { return handlerOf (Kr9EditorProbe::footswitch (*editor)); }
    juce::AccessibilityHandler& status() { return handlerOf (Kr9EditorProbe::status (*editor)); }

    float raw (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }
};

// What the host is told about one parameter: '[' gesture begins, 'v' value, ']' ends.
struct HostNotes : juce::AudioProcessorParameter::Listener
{
    // The order of the characters is what the tests check: one setting made as a gesture gives
    // "[v]", a bare write gives "v". JUCE holds the parameter's listener lock while it calls these
    // methods, so writes from two threads do not append at the same time.
    std::string log;
    void parameterValueChanged (int, float) override { log += 'v'; }
    void parameterGestureChanged (int, bool starting) override { log += starting ? '[' : ']'; }
};

std::string roleName (Role role)
{
    const std::pair<Role, const char*> names[] {
        { Role::slider, "slider" }, { Role::toggleButton, "toggle button" }, { Role::staticText, "static text" },
        { Role::label, "label" }, { Role::ignored, "ignored" }, { Role::unspecified, "unspecified" },
    };
    for (const auto& [named, name] : names)
        if (named == role)
            return name;
    // A role missing from the table still prints as its number, so a failed comparison shows which
    // role turned up.
    return "role " + std::to_string ((int) role);
}

bool offersAnyAction (const juce::AccessibilityHandler& handler)
{
    for (const auto action : { Action::press, Action::toggle, Action::focus, Action::showMenu })
        if (handler.getActions().contains (action))
            return true;
    return false;
}

const char* const knobIds[] = { "decay", "tone", "level" };
} // namespace

TEST (EditorAccessibility, NamesEveryControlInReadingOrder)
{
    WindowRig rig;
    auto* top = rig.editor->getAccessibilityHandler();
    ASSERT_NE (top, nullptr) << "no handler: the editor is not in a window";
    EXPECT_EQ (top->getTitle(), "KR-9 Reverb");

    // A knob being turned shows its readout, which only repeats the knob's value.
    auto& decay = static_cast<PedalKnob&> (*Kr9EditorProbe::knobs (*rig.editor)[0]);
    decay.setValueFromAssistance (0.7);
    // The readout has to be showing for this test to mean anything: if it were hidden, its absence
    // from the list below would prove nothing.
    ASSERT_TRUE (Kr9EditorProbe::readout (*rig.editor).isVisible());

    std::vector<std::string> tree;
    for (auto* child : top->getChildren())
        tree.push_back (roleName (child->getRole()) + " \"" + child->getTitle().toStdString() + "\"");

    // The comparison covers order and count as well as names, so an extra child such as the
    // readout, or Bypass placed ahead of the knobs, fails it.
    const std::vector<std::string> expected { "static text \"Status\"", "slider \"Decay\"", "slider \"Tone\"", "slider \"Level\"",
                                              "toggle button \"Bypass\"" };
    EXPECT_EQ (tree, expected);
    for (auto* child : top->getChildren())
        EXPECT_EQ (child->getParent(), top) << child->getTitle();
}

TEST (EditorAccessibility, KnobsReadAsTheHostShowsThemAndTakeValuesAsOneGesture)
{
    WindowRig rig;
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (knobIds[i]);
        auto* parameter = rig.processor->parameters.getParameter (knobIds[i]);
        HostNotes notes;
        parameter->addListener (&notes);

        auto* value = rig.knob (i).getValueInterface();
        ASSERT_NE (value, nullptr);
        EXPECT_FALSE (value->isReadOnly());
        EXPECT_FALSE (offersAnyAction (rig.knob (i))) << "a slider is set, not pressed";
        const auto range = value->getRange();
        ASSERT_TRUE (range.isValid());
        EXPECT_EQ (range.getMinimumValue(), 0.0);
        EXPECT_EQ (range.getMaximumValue(), 1.0);
        // This is the step offered to assistive technology, ten times coarser than the 0.001 grid
        // that the next test shows values snapping to, so 0.123 can still be set directly.
        EXPECT_NEAR (range.getInterval(), 0.01, 1.0e-12);

        value->setValue (0.8);
        EXPECT_FLOAT_EQ (rig.raw (knobIds[i]), 0.8f);
        EXPECT_EQ (value->getCurrentValueAsString(), parameter->getCurrentValueAsText());
        EXPECT_EQ (value->getCurrentValueAsString(), "0.800");
        value->setValueAsString (" 0.25 ");
        EXPECT_FLOAT_EQ (rig.raw (knobIds[i]), 0.25f);
        EXPECT_DOUBLE_EQ (value->getCurrentValue(), 0.25);
        // The first "[v]" comes from setValue and the second from setValueAsString; a doubled
        // write would show as "[vv]".
        EXPECT_EQ (notes.log, "[v][v]") << "each setting one host gesture";
        parameter->removeListener (&notes);
    }
}

TEST (EditorAccessibility, KnobsTakeNoValueThatIsNotOneAndClampTheRest)
{
    // Each case starts from 0.4, and the cases that must be refused expect 0.4 back. Infinity is
    // refused, not clamped, while a finite 100 becomes 1 and the text "7" does too. 0.12345 lands
    // on the nearest thousandth, 0.123.
    struct BadValue
    {
        const char* what;
        double value;
        const char* text; // used instead of value when set
        float held;       // from 0.4
    };
    const double inf = std::numeric_limits<double>::infinity();
    const BadValue cases[] {
        { "NaN", std::numeric_limits<double>::quiet_NaN(), nullptr, 0.4f },
        { "infinity", inf, nullptr, 0.4f },
        { "minus infinity", -inf, nullptr, 0.4f },
        { "below the range", -5.0, nullptr, 0.0f },
        { "above the range", 100.0, nullptr, 1.0f },
        { "off the grid", 0.12345, nullptr, 0.123f },
        { "a word", 0.0, "loud", 0.4f },
        { "nothing", 0.0, "", 0.4f },
        { "a number and more", 0.0, "0.3x", 0.4f },
        { "text NaN", 0.0, "nan", 0.4f },
        { "text past the range", 0.0, "7", 1.0f },
    };

    WindowRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Resetting for every case keeps a clamped 0 or 1 from carrying over into the next, where
        // a refused value must leave 0.4.
        kr9test::setPlain (*rig.processor, "tone", 0.4f);
        auto* value = rig.knob (1).getValueInterface();
        ASSERT_NE (value, nullptr);
        if (c.text != nullptr)
            value->setValueAsString (c.text);
        else
            value->setValue (c.value);
        EXPECT_FLOAT_EQ (rig.raw ("tone"), c.held);
        EXPECT_TRUE (std::isfinite (value->getCurrentValue()));
    }
}

TEST (EditorAccessibility, TheFootswitchIsAToggleWhoseActionsStompIt)
{
    WindowRig rig;
    auto& footswitch = rig.footswitch();
    EXPECT_EQ (footswitch.getRole(), Role::toggleButton);
    EXPECT_TRUE (footswitch.getCurrentState().isCheckable());
    EXPECT_FALSE (footswitch.getCurrentState().isChecked());

    HostNotes notes;
    rig.processor->parameters.getParameter ("bypass")->addListener (&notes);

    // Toggle and press do the same thing: the first turns bypass on, the second turns it off
    // again, and the checked state follows without a timer tick.
    ASSERT_TRUE (footswitch.getActions().invoke (Action::toggle));
    EXPECT_TRUE (kr9test::bypassed (*rig.processor));
    EXPECT_TRUE (footswitch.getCurrentState().isChecked());
    ASSERT_TRUE (footswitch.getActions().invoke (Action::press));
    EXPECT_FALSE (kr9test::bypassed (*rig.processor));
    EXPECT_FALSE (footswitch.getCurrentState().isChecked());
    // The call returns false for an action the handler does not offer, so nothing is written and
    // the log below gains no entry.
    EXPECT_FALSE (footswitch.getActions().invoke (Action::showMenu));

    // The host's automation moves it too, and it says so.
    kr9test::setPlain (*rig.processor, "bypass", 1.0f);
    EXPECT_TRUE (footswitch.getCurrentState().isChecked());

    rig.processor->parameters.getParameter ("bypass")->removeListener (&notes);
    // The three writes are the toggle, the press and the automation. A '[' or ']' here would mean
    // that a stomp had opened a gesture.
    EXPECT_EQ (notes.log, "vvv") << "stomps are single writes, as clicks are";
}

TEST (EditorAccessibility, TheStatusReadsOnOrBypassAndAnnouncesEveryChange)
{
    WindowRig rig;
    std::vector<std::string> announced;
    Kr9EditorProbe::status (*rig.editor).announce = [&] (const juce::String& word) { announced.push_back (word.toStdString()); };

    auto& status = rig.status();
    EXPECT_EQ (status.getRole(), Role::staticText);
    EXPECT_FALSE (offersAnyAction (status));
    auto* value = status.getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_TRUE (value->isReadOnly());
    EXPECT_EQ (value->getCurrentValueAsString(), "ON");

    kr9test::setPlain (*rig.processor, "bypass", 1.0f); // the host's automation
    Kr9EditorProbe::tick (*rig.editor);
    EXPECT_EQ (value->getCurrentValueAsString(), "BYPASS");
    value->setValueAsString ("ON");
    EXPECT_EQ (value->getCurrentValueAsString(), "BYPASS") << "read-only";
    EXPECT_TRUE (kr9test::bypassed (*rig.processor));

    ASSERT_TRUE (rig.footswitch().getActions().invoke (Action::toggle));
    Kr9EditorProbe::tick (*rig.editor);
    // The second tick finds no new change, so it must not add another "ON" to the list.
    Kr9EditorProbe::tick (*rig.editor);
    EXPECT_EQ (value->getCurrentValueAsString(), "ON");
    EXPECT_EQ (announced, (std::vector<std::string> { "BYPASS", "ON" }));
}

TEST (EditorAccessibility, ActionsAfterTheProcessorHasGoneChangeNothing)
{
    WindowRig rig;
    auto& footswitch = rig.footswitch();
    auto* toneValue = rig.knob (1).getValueInterface();
    ASSERT_NE (toneValue, nullptr);
    const auto toneText = toneValue->getCurrentValueAsString();

    rig.processor = nullptr; // a careless host

    // The action is still offered, so the call reports true, but there is no parameter left for it
    // to change.
    EXPECT_TRUE (footswitch.getActions().invoke (Action::toggle));
    EXPECT_TRUE (footswitch.getActions().invoke (Action::press));
    EXPECT_FALSE (footswitch.getCurrentState().isChecked());
    toneValue->setValue (0.9);
    toneValue->setValueAsString ("0.1");
    EXPECT_FALSE (toneValue->getCurrentValueAsString().isEmpty());
    // Bypass was never switched on before the processor went, so "ON" is the last state the editor
    // saw.
    EXPECT_EQ (rig.status().getValueInterface()->getCurrentValueAsString(), "ON");
    Kr9EditorProbe::tick (*rig.editor);
}

TEST (EditorAccessibility, SettingsWhileTheHostAutomatesStayInRangeAndCloseEveryGesture)
{
    WindowRig rig;
    auto* decay = rig.processor->parameters.getParameter ("decay");
    HostNotes notes;
    decay->addListener (&notes);

    // The host's automation, as its audio thread writes values.
    std::atomic<bool> stop { false };
    std::thread automation ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            // The values sweep the whole range: i % 100 runs from 0 to 99, giving 0 to 1
            // inclusive.
            const float v = (float) (i % 100) / 99.0f;
            decay->setValue (v);
            // Storing the value and telling the listeners are separate calls; without this one the
            // knob's attachment and the log would not hear of the automation.
            decay->sendValueChangedMessageToListeners (v);
        }
    });

    auto* value = rig.knob (0).getValueInterface();
    auto& footswitch = rig.footswitch();
    for (int i = 0; i < 300; ++i)
    {
        value->setValue ((double) (i % 7) / 6.0);
        footswitch.getActions().invoke (Action::toggle);
        kr9test::dispatchNextMessageOnSystemQueue (true); // the attachments' updates
    }
    // The thread must have finished before the listener is removed and the log is read, since its
    // writes keep reaching the log until then.
    stop = true;
    automation.join();
    decay->removeListener (&notes);

    const auto held = rig.raw ("decay");
    EXPECT_TRUE (held >= 0.0f && held <= 1.0f) << held;
    // Automation drops 'v's at arbitrary places, so just the brackets are compared: "[v]v[vv]"
    // becomes "[][]". With no doubled bracket they alternate, and an even count means that none is
    // left over.
    std::string gestures;
    for (char c : notes.log)
        if (c != 'v')
            gestures += c;
    EXPECT_EQ (gestures.size() % 2, 0u);
    EXPECT_EQ (gestures.find ("[["), std::string::npos) << "a gesture opened inside another";
    EXPECT_EQ (gestures.find ("]]"), std::string::npos) << "a gesture closed twice";
}

TEST (EditorAccessibility, TabShowsAFocusRingThatLeavesNoMarkWhenFocusGoes)
{
    WindowRig rig;
    auto snapshot = [&] { return rig.editor->createComponentSnapshot (rig.editor->getLocalBounds(), true, 1.0f); };
    // This gives the smallest rectangle holding every pixel that differs, empty when the pictures
    // match. Differences at (10, 20) and (14, 23) give a box at (10, 20), 5 wide and 4 high.
    auto differingArea = [] (const juce::Image& a, const juce::Image& b)
    {
        juce::Rectangle<int> area;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        return area;
    };

    // The reference is taken before the test moves the focus and with bypass off; the later
    // comparisons rely on both.
    const auto face = snapshot();
    auto& footswitch = Kr9EditorProbe::footswitch (*rig.editor);
    auto* level = Kr9EditorProbe::knobs (*rig.editor)[2];
    auto* tone = Kr9EditorProbe::knobs (*rig.editor)[1];

    // Focus given directly (a click, a screen reader) shows nothing.
    level->grabKeyboardFocus();
    ASSERT_TRUE (level->hasKeyboardFocus (false));
    EXPECT_TRUE (differingArea (snapshot(), face).isEmpty());

    // Tab from Level reaches the footswitch, which rings itself.
    level->moveKeyboardFocusToSibling (true);
    ASSERT_TRUE (footswitch.hasKeyboardFocus (false));
    const auto ringed = differingArea (snapshot(), face);
    EXPECT_FALSE (ringed.isEmpty());
    // Staying inside the switch also shows that Level, which focus has just left, has no ring of
    // its own.
    EXPECT_TRUE (footswitch.getBounds().contains (ringed)) << ringed.toString();

    // Space stomps the focused switch.
    EXPECT_TRUE (footswitch.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (kr9test::bypassed (*rig.processor));
    // Return stomps bypass off again, so that the next picture differs from the reference by the
    // ring alone.
    footswitch.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // Shift-Tab back to Level rings the knob instead.
    footswitch.moveKeyboardFocusToSibling (false);
    ASSERT_TRUE (level->hasKeyboardFocus (false));
    const auto knobRing = differingArea (snapshot(), face);
    EXPECT_FALSE (knobRing.isEmpty());
    EXPECT_TRUE (level->getBounds().contains (knobRing)) << knobRing.toString();

    // Level wears a Tab ring at this point; focus given directly to Tone must clear it and draw
    // none.
    tone->grabKeyboardFocus();
    EXPECT_TRUE (differingArea (snapshot(), face).isEmpty()) << "a ring left behind";
    tone->giveAwayKeyboardFocus();
    EXPECT_TRUE (differingArea (snapshot(), face).isEmpty());
}
