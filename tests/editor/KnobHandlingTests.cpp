// The knobs under the mouse, the wheel and the keys, as a host sees them:
// the value each move leaves, and the writes and gestures the host is told of.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using kr9test::EditorRig;

namespace
{
    using Mods = juce::ModifierKeys;

    // What the host is told about one parameter, in order: '[' a gesture begins,
    // 'v' a value is written, ']' the gesture ends.
    struct HostNotes : juce::AudioProcessorParameter::Listener
    {
        // Notes are appended in call order, so a whole-string comparison fixes the number of
        // writes and also that each one falls inside its gesture: "[v]" passes, while "v[]" or
        // "[vv]" does not.
        std::string log;

        void parameterValueChanged (int, float) override { log += 'v'; }
        void parameterGestureChanged (int, bool starting) override { log += starting ? '[' : ']'; }
    };

    // Stands in for a host that offers its own menu for a parameter.
    struct MenuHost : juce::AudioProcessorEditorHostContext
    {
        struct Request
        {
            const juce::AudioProcessorParameter* parameter;
            juce::Point<int> position;
        };

        // Mutable because the menus hold the host by const reference and showNativeMenu is itself
        // const, yet showing a menu has to leave a record here.
        mutable std::vector<Request> shown;

        struct Menu : juce::HostProvidedContextMenu
        {
            // A reference to the host that made the menu, so a menu must not outlive its MenuHost.
            const MenuHost& host;
            const juce::AudioProcessorParameter* parameter;

            Menu (const MenuHost& h, const juce::AudioProcessorParameter* p) : host (h), parameter (p) {}
            // Returns an empty menu and records nothing. Only showNativeMenu leaves a request, so
            // an editor that built its own popup from this one would leave the list empty and fail
            // the tests that count requests.
            juce::PopupMenu getEquivalentPopupMenu() const override { return {}; }
            void showNativeMenu (juce::Point<int> pos) const override { host.shown.push_back ({ parameter, pos }); }
        };

        std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter* p) const override
        {
            // Asking for a menu makes a new one that the caller owns. The request is noted later,
            // when that menu is shown.
            return std::make_unique<Menu> (*this, p);
        }
    };

    // The press point for the drags and most clicks, in the knob's own coordinates. Drag offsets
    // are measured from it.
    const juce::Point<float> centre (38.0f, 38.0f);
    const Mods left (Mods::leftButtonModifier);

    // A press at the knob's centre, drags through the given offsets from it, each with
    // its own keys held (the left button always), and the release at the last.
    void dragThrough (juce::Slider& knob, std::initializer_list<std::pair<juce::Point<float>, Mods>> moves,
                      Mods pressMods = left)
    {
        knob.mouseDown (kr9test::mouseEvent (knob, centre, centre, false, pressMods));
        auto at = centre;
        for (const auto& [offset, mods] : moves)
        {
            // Offsets count from the press, not from the previous move: { 20, 0 } followed by {
            // 20, -20 } is 20 px right and then 20 px up, not 40 px right.
            at = centre + offset;
            knob.mouseDrag (kr9test::mouseEvent (knob, at, centre, true, mods));
        }
        // The release carries no buttons or keys, and it falls where the last move ended, or at
        // the centre when there were no moves.
        knob.mouseUp (kr9test::mouseEvent (knob, at, centre, true, Mods()));
    }

    void drag (juce::Slider& knob, float dx, float dy, Mods mods = left)
    {
        // The same modifiers serve the press and the move, so a right-button drag does not carry
        // the left button along in either event.
        dragThrough (knob, { { { dx, dy }, mods } }, mods);
    }

    // Two clicks in a row, as the framework delivers them: each press and release,
    // then the double-click.
    void doubleClick (juce::Slider& knob)
    {
        // Each click opens and closes a gesture without writing, which is where the leading "[][]"
        // of the double-click case comes from. The write in its own gesture comes from the
        // double-click call that follows the loop.
        for (int clicks : { 1, 2 })
        {
            knob.mouseDown (kr9test::mouseEvent (knob, centre, centre, false, left, clicks));
            knob.mouseUp (kr9test::mouseEvent (knob, centre, centre, false, Mods(), clicks));
        }
        knob.mouseDoubleClick (kr9test::mouseEvent (knob, centre, centre, false, Mods(), 2));
    }

    void wheel (juce::Slider& knob, float deltaY, Mods mods = Mods())
    {
        // Value-initialised so that the horizontal delta and the flags for reversed, smooth and
        // inertial scrolling are zero or false, leaving deltaY as the sole input. The cases expect
        // 0.15 of the range per unit: 0.2 moves decay from 0.3 to 0.33, and with Shift to 0.303.
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        knob.mouseWheelMove (kr9test::mouseEvent (knob, centre, centre, false, mods), details);
    }

    void key (juce::Slider& knob, int code)
    {
        // keyPressed returns true when the knob used the key. The value alone would not show a key
        // that moved the knob and was still passed on to its parents. The cases expect an arrow to
        // move 0.01 and a page key 0.1.
        EXPECT_TRUE (knob.keyPressed (juce::KeyPress (code))) << "key " << code << " was not taken";
    }

    struct HandlingCase
    {
        // Also the source of the generated test's name, so two cases must not reduce to the same
        // name.
        const char* what;
        std::function<void (juce::Slider&)> act;
        // A drag adds its rightward and upward pixels and divides by 250: (20 + 20) / 250 = 0.16
        // gives 0.46, and a tenth of that with Shift gives 0.316. When Shift changes halfway, the
        // parts add up separately: 20 / 250 + 20 / 2500 = 0.088 gives 0.388 in either order.
        float expected;   // decay afterwards, from 0.3
        // A move that changes nothing is expected to open no gesture. Four Page Downs from 0.3
        // reach 0.2, 0.1 and 0.0, and the fourth finds the knob at its end, so the log holds three
        // groups.
        const char* host; // what the host is told
    };

    // GoogleTest finds this by argument-dependent lookup and prints the case's description in
    // place of the struct's raw bytes.
    void PrintTo (const HandlingCase& c, std::ostream* os) { *os << c.what; }

    // Decay's default is 0.5, its grid 0.001 and a full drag 250 px (right and up turn it up).
    const HandlingCase handlingCases[] = {
        { "double-click returns to the default in one gesture", doubleClick, 0.5f, "[][][v]" },
        { "drag moves one unit per 250 px", [] (auto& k) { drag (k, 20.0f, -20.0f); }, 0.46f, "[v]" },
        { "Shift-drag moves a tenth as far", [] (auto& k) { drag (k, 20.0f, -20.0f, left.withFlags (Mods::shiftModifier)); }, 0.316f, "[v]" },
        { "Shift pressed mid-drag slows it from there on",
          [] (auto& k) { dragThrough (k, { { { 20.0f, 0.0f }, left }, { { 20.0f, -20.0f }, left.withFlags (Mods::shiftModifier) } }); },
          0.388f, "[vv]" },
        { "Shift let go mid-drag moves at full speed from there on",
          [] (auto& k) { dragThrough (k, { { { 20.0f, 0.0f }, left.withFlags (Mods::shiftModifier) }, { { 20.0f, -20.0f }, left } }); },
          0.388f, "[vv]" },
        { "Ctrl-drag moves like a plain drag", [] (auto& k) { drag (k, 20.0f, -20.0f, left.withFlags (Mods::ctrlModifier)); }, 0.46f, "[v]" },
        { "wheel up moves a small step", [] (auto& k) { wheel (k, 0.2f); }, 0.33f, "[v]" },
        { "wheel down moves a small step back", [] (auto& k) { wheel (k, -0.2f); }, 0.27f, "[v]" },
        { "Shift-wheel moves a tenth as far", [] (auto& k) { wheel (k, 0.2f, Mods (Mods::shiftModifier)); }, 0.303f, "[v]" },
        { "up arrow", [] (auto& k) { key (k, juce::KeyPress::upKey); }, 0.31f, "[v]" },
        { "right arrow", [] (auto& k) { key (k, juce::KeyPress::rightKey); }, 0.31f, "[v]" },
        { "down arrow", [] (auto& k) { key (k, juce::KeyPress::downKey); }, 0.29f, "[v]" },
        { "left arrow", [] (auto& k) { key (k, juce::KeyPress::leftKey); }, 0.29f, "[v]" },
        { "Page Up", [] (auto& k) { key (k, juce::KeyPress::pageUpKey); }, 0.4f, "[v]" },
        { "Page Down", [] (auto& k) { key (k, juce::KeyPress::pageDownKey); }, 0.2f, "[v]" },
        { "Home", [] (auto& k) { key (k, juce::KeyPress::homeKey); }, 0.0f, "[v]" },
        { "End", [] (auto& k) { key (k, juce::KeyPress::endKey); }, 1.0f, "[v]" },
        { "three arrows, three gestures", [] (auto& k) { for (int i = 0; i < 3; ++i) key (k, juce::KeyPress::upKey); }, 0.33f, "[v][v][v]" },
        { "Home twice tells the host once", [] (auto& k) { key (k, juce::KeyPress::homeKey); key (k, juce::KeyPress::homeKey); }, 0.0f, "[v]" },
        { "Page Down past the end stops there", [] (auto& k) { for (int i = 0; i < 4; ++i) key (k, juce::KeyPress::pageDownKey); }, 0.0f, "[v][v][v]" },
        { "right-button drag does not turn it", [] (auto& k) { drag (k, 20.0f, -20.0f, Mods (Mods::rightButtonModifier)); }, 0.3f, "" },
    };

    class KnobHandling : public ::testing::TestWithParam<HandlingCase> {};
} // namespace

TEST_P (KnobHandling, MovesAndTellsTheHost)
{
    const auto& c = GetParam();
    EditorRig rig;
    auto& knob = *Kr9EditorProbe::knobs (*rig.editor)[0];
    auto* decay = rig.processor.parameters.getParameter ("decay");
    // Set before the listener is attached, so that this write stays out of the log.
    kr9test::setPlain (rig.processor, "decay", 0.3f);

    HostNotes host;
    decay->addListener (&host);
    c.act (knob);
    // The log is destroyed before the rig, so the parameter must let go of it here or it would
    // keep a dangling pointer.
    decay->removeListener (&host);

    // The tolerance is just over half the 0.001 grid: it allows for rounding to the nearest grid
    // point, while a value one whole grid step away still fails.
    EXPECT_NEAR (rig.processor.parameters.getRawParameterValue ("decay")->load(), c.expected, 0.0006f);
    // The slider has to agree with the parameter, so a write that reached the host but left the
    // knob behind fails here.
    EXPECT_NEAR (knob.getValue(), c.expected, 0.0006);
    EXPECT_EQ (host.log, c.host);
}

// The prefix turns the suite into Decay/KnobHandling, which keeps it apart from the plain
// KnobHandling tests below. Those use GoogleTest's default fixture, and one suite cannot mix
// fixture classes.
INSTANTIATE_TEST_SUITE_P (Decay, KnobHandling, ::testing::ValuesIn (handlingCases),
                          [] (const auto& testInfo) { return kr9test::caseName (testInfo.param.what); });

TEST (KnobHandling, KeysWithAModifierAreLeftToTheHost)
{
    EditorRig rig;
    auto& knob = *Kr9EditorProbe::knobs (*rig.editor)[1];
    const auto before = knob.getValue();

    // Returning false lets the key travel on to the knob's parents and from there to the host.
    // Outside macOS the framework defines the command modifier as Ctrl, so that round repeats the
    // first one there.
    for (const auto mods : { Mods::ctrlModifier, Mods::altModifier, Mods::commandModifier })
        EXPECT_FALSE (knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey, Mods (mods), 0)));

    // A key without a modifier is passed on as well when it has no meaning for the knob.
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress ('a')));
    // The tolerance is far below one arrow step of 0.01, so a key that was refused but still
    // turned the knob is caught.
    EXPECT_NEAR (knob.getValue(), before, 1.0e-9);
}

TEST (KnobHandling, TabVisitsTheKnobsFromLeftToRightThenTheFootswitch)
{
    EditorRig rig;
    const auto knobs = Kr9EditorProbe::knobs (*rig.editor);

    for (auto* knob : knobs)
    {
        // The first flag lets Tab reach the knob. The second gives it the focus on a click, so the
        // arrow keys then act on the knob last clicked.
        EXPECT_TRUE (knob->getWantsKeyboardFocus());
        EXPECT_TRUE (knob->getMouseClickGrabsKeyboardFocus());
    }

    // The traverser lists the focusable components in Tab order. Comparing complete lists also
    // fails when some further component joins the order, not just when the knobs are out of
    // sequence.
    const auto order = rig.editor->createKeyboardFocusTraverser()->getAllComponents (rig.editor.get());
    std::vector<juce::Component*> expected (knobs.begin(), knobs.end());
    expected.push_back (&Kr9EditorProbe::footswitch (*rig.editor));
    EXPECT_EQ (order, expected);
}

TEST (KnobHandling, RightClickOpensTheHostsMenuForItsParameter)
{
    EditorRig rig;
    MenuHost host;
    // The editor keeps a plain pointer to the host, which is destroyed before the rig, so the test
    // clears it at the end.
    rig.editor->setHostContext (&host);
    const char* ids[] = { "decay", "tone", "level" };
    const auto knobs = Kr9EditorProbe::knobs (*rig.editor);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = *knobs[i];
        // Off the centre and with unequal coordinates, so a menu placed at the knob's middle or
        // with x and y swapped would be noticed.
        const juce::Point<float> at (30.0f, 50.0f);
        const Mods right (Mods::rightButtonModifier);
        knob.mouseDown (kr9test::mouseEvent (knob, at, at, false, right));
        knob.mouseUp (kr9test::mouseEvent (knob, at, at, false, Mods()));

        // Fatal, because back() on an empty list is undefined. The count grows by one per knob, so
        // a menu shown twice for one click fails too.
        ASSERT_EQ (host.shown.size(), i + 1) << ids[i];
        EXPECT_EQ (host.shown.back().parameter, rig.processor.parameters.getParameter (ids[i])) << ids[i];
        // The click is relative to the knob, and adding the knob's position moves it into its
        // parent's coordinates: for a knob at (100, 40), the click at (30, 50) becomes (130, 90).
        EXPECT_EQ (host.shown.back().position, knob.getPosition() + at.roundToInt()) << "in the editor's coordinates";
    }

    rig.editor->setHostContext (nullptr);
}

TEST (KnobHandling, RightClickWithoutAHostMenuDoesNothing)
{
    EditorRig rig;
    auto& knob = *Kr9EditorProbe::knobs (*rig.editor)[2];
    auto* level = rig.processor.parameters.getParameter ("level");
    HostNotes host;
    level->addListener (&host);

    const Mods right (Mods::rightButtonModifier);
    knob.mouseDown (kr9test::mouseEvent (knob, centre, centre, false, right));
    knob.mouseUp (kr9test::mouseEvent (knob, centre, centre, false, Mods()));

    level->removeListener (&host);
    // Not even an empty gesture may appear, since a host recording automation could take one for a
    // touch of the control.
    EXPECT_EQ (host.log, "");
    EXPECT_FALSE (Kr9EditorProbe::readout (*rig.editor).isVisible());
}

// The standalone app puts its own menu (MIDI learn) on the controls: a
// right-click then goes to it, never to a host's menu, and the footswitch's
// right-click no longer works the switch.
TEST (KnobHandling, RightClickGoesToTheAppsMenuWhereItSetsOne)
{
    EditorRig rig;
    MenuHost host;
    rig.editor->setHostContext (&host);
    std::vector<juce::String> asked;
    // The callback holds a reference to the local list, which is destroyed before the editor, so
    // it must be taken away again before the test ends.
    rig.editor->setControlMenu ([&asked] (const juce::String& id) { asked.push_back (id); });

    const Mods right (Mods::rightButtonModifier);
    for (auto* knob : Kr9EditorProbe::knobs (*rig.editor))
    {
        knob->mouseDown (kr9test::mouseEvent (*knob, centre, centre, false, right));
        knob->mouseUp (kr9test::mouseEvent (*knob, centre, centre, false, Mods()));
    }
    // The footswitch is pressed through the editor's own mouseDown, so the point is given in
    // editor coordinates. The press alone has to open the menu, as no release is sent.
    const auto footswitch = rig.editor->footswitchArea().getCentre().toFloat();
    rig.editor->mouseDown (kr9test::mouseEvent (*rig.editor, footswitch, footswitch, false, right));

    // The IDs arrive in click order, once each: the three knobs from the loop and then the
    // footswitch under the ID of its parameter.
    EXPECT_EQ (asked, (std::vector<juce::String> { "decay", "tone", "level", "bypass" }));
    EXPECT_TRUE (host.shown.empty());
    EXPECT_FALSE (kr9test::bypassed (rig.processor));

    // Taken away again, the host's menu is back.
    rig.editor->setControlMenu (nullptr);
    auto& decay = *Kr9EditorProbe::knobs (*rig.editor)[0];
    decay.mouseDown (kr9test::mouseEvent (decay, centre, centre, false, right));
    decay.mouseUp (kr9test::mouseEvent (decay, centre, centre, false, Mods()));
    // The list was still empty above, so this one request comes from the last click.
    EXPECT_EQ (host.shown.size(), 1u);

    rig.editor->setHostContext (nullptr);
}
