/*
 * Checks how the editor reacts to clicks, drags, keys, outside parameter writes and its own timer,
 * without opening a window. Events go straight to the handlers of an editor, and the outcome is
 * read back from the parameters, a listener standing where the host would be, and a repaint
 * counter. A click or key acts at once, while an outside write to bypass is noticed at the next
 * tick, so the tests tick by hand to control that moment. Repaint counting must be switched on
 * before the action, and reading the count resets it.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

using kr9test::EditorRig;

namespace
{
    struct PressCase
    {
        // These are editor coordinates. The accepted pixels run from 108 to 171 across and 290 to
        // 353 down, a square of 64 by 64.
        int x, y;
        bool toggles;
    };

    // Left and top edges of the footswitch area count, right and bottom do not.
    const PressCase pressCases[] = {
        { 108, 290, true },  // top-left corner
        { 171, 353, true },  // last pixel inside
        { 172, 300, false }, // right edge
        { 107, 300, false }, // just left
        { 140, 289, false }, // just above
        { 140, 354, false }, // bottom edge
    };

    // GoogleTest finds this by name and uses it to print a failing case, in place of raw bytes.
    void PrintTo (const PressCase& c, std::ostream* os) { *os << "press at (" << c.x << ", " << c.y << ")"; }

    class FootswitchPress : public ::testing::TestWithParam<PressCase> {};

    // Records what the host would be told.
    struct HostLog : juce::AudioProcessorListener
    {
        std::vector<std::pair<int, float>> changes;
        // Begins and ends both count, so one complete gesture gives 2; the tests expect 0.
        int gestures = 0;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            changes.emplace_back (index, value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }
    };
} // namespace

TEST_P (FootswitchPress, TogglesOnlyInsideTheArea)
{
    const auto c = GetParam();
    EditorRig rig;
    rig.countRepaints();

    // This sends just a mouse-down, so the toggle has to happen on the press and not on release.
    kr9test::press (*rig.editor, c.x, c.y);

    EXPECT_EQ (kr9test::bypassed (rig.processor), c.toggles);
    EXPECT_EQ (rig.takeRepaints(), c.toggles ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P (Edges, FootswitchPress, ::testing::ValuesIn (pressCases),
                          [] (const auto& testInfo) {
                              // Test names may hold just letters, digits and underscores, so the
                              // text from PrintTo cannot serve; the first case becomes At_108_290.
                              return "At_" + std::to_string (testInfo.param.x) + "_" + std::to_string (testInfo.param.y);
                          });

TEST (Footswitch, DoublePressWritesThroughTheHostAndReturnsToTheStart)
{
    EditorRig rig;
    HostLog host;
    rig.processor.addListener (&host);
    const int bypassIndex = rig.processor.parameters.getParameter ("bypass")->getParameterIndex();

    // The point (140, 322) is the middle of the footswitch area.
    kr9test::press (*rig.editor, 140, 322);
    EXPECT_TRUE (kr9test::bypassed (rig.processor));
    kr9test::press (*rig.editor, 140, 322);
    EXPECT_FALSE (kr9test::bypassed (rig.processor));

    rig.processor.removeListener (&host);
    const std::vector<std::pair<int, float>> expected { { bypassIndex, 1.0f }, { bypassIndex, 0.0f } };
    EXPECT_EQ (host.changes, expected);
    EXPECT_EQ (host.gestures, 0) << "a single write is not wrapped in a gesture";
}

TEST (BypassWatcher, RunsAtFifteenHertz)
{
    EditorRig rig;
    EXPECT_TRUE (Kr9EditorProbe::timerRunning (*rig.editor));
    // Integer division makes this 66 milliseconds, a little faster than fifteen a second.
    EXPECT_EQ (Kr9EditorProbe::timerInterval (*rig.editor), 1000 / 15);
}

TEST (BypassWatcher, RepaintsOncePerSeenChange)
{
    struct Step
    {
        const char* what;
        std::function<void (EditorRig&)> act;
        int repaints;
    };

    // These build a step from smaller ones. The closures copy their arguments, because they run
    // later, from the table.
    auto write = [] (float v) { return [v] (EditorRig& r) { kr9test::setPlain (r.processor, "bypass", v); }; };
    auto tick = [] (EditorRig& r) { Kr9EditorProbe::tick (*r.editor); };
    auto then = [] (auto first, auto second) { return [=] (EditorRig& r) { first (r); second (r); }; };

    // The order matters, since each step starts from the state the last one left. On and off
    // between ticks ends where the watcher last looked, so it sees nothing. A press repaints at
    // once without telling the watcher, so the next tick finds a change and repaints once more.
    const std::vector<Step> steps {
        { "tick without change", tick, 0 },
        { "outside write on, then tick", then (write (1.0f), tick), 1 },
        { "next tick", tick, 0 },
        { "another tick", tick, 0 },
        { "outside write off, then tick", then (write (0.0f), tick), 1 },
        { "write on and off between ticks", then (then (write (1.0f), write (0.0f)), tick), 0 },
        { "footswitch press repaints at once", [] (EditorRig& r) { kr9test::press (*r.editor, 140, 322); }, 1 },
        { "and the tick after it once more", tick, 1 },
        { "then nothing", tick, 0 },
    };

    EditorRig rig;
    rig.countRepaints();

    for (const auto& step : steps)
    {
        step.act (rig);
        EXPECT_EQ (rig.takeRepaints(), step.repaints) << step.what;
    }
}

TEST (Knobs, AreTextlessRotaryDragKnobsOnThePedalLook)
{
    EditorRig rig;
    const auto knobs = Kr9EditorProbe::knobs (*rig.editor);
    const int xs[] = { 24, 102, 180 };

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& knob = *knobs[i];
        SCOPED_TRACE (i);
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (&knob.getLookAndFeel(), Kr9EditorProbe::pedalLookAndFeel (*rig.editor));
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (xs[i], 138, 76, 76));
        EXPECT_TRUE (knob.isVisible());
        EXPECT_EQ (knob.getParentComponent(), rig.editor.get());

        const auto rotary = knob.getRotaryParameters();
        // JUCE measures these angles clockwise from the top, so the sweep of 1.6 pi is centred on
        // 2 pi: a knob at half its range points straight up.
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, 1.2f * juce::MathConstants<float>::pi);
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, 2.8f * juce::MathConstants<float>::pi);
        EXPECT_TRUE (rotary.stopAtEnd);
    }
}

TEST (Knobs, FollowTheirParameters)
{
    EditorRig rig;
    const auto knobs = Kr9EditorProbe::knobs (*rig.editor);
    const char* ids[] = { "decay", "tone", "level" };
    const float values[] = { 0.125f, 0.75f, 0.0f };

    // All three are set before any is checked, so a knob wired to the wrong parameter shows up. On
    // the message thread the attachments update at once, with no messages to pump.
    for (size_t i = 0; i < knobs.size(); ++i)
        kr9test::setPlain (rig.processor, ids[i], values[i]);

    for (size_t i = 0; i < knobs.size(); ++i)
        EXPECT_NEAR (knobs[i]->getValue(), values[i], 1.0e-6) << ids[i];
}

TEST (Knobs, DraggingMovesTheirParameters)
{
    struct Drag
    {
        float dx, dy;
        // This is dx - dy, as y grows downwards: (-20, 30) gives -50, and (15, 15) cancels to 0.
        int pixelsTowardsMax;
    };
    // Right and up both turn the knob clockwise.
    const Drag drags[] = { { 40.0f, 0.0f, 40 }, { 0.0f, -40.0f, 40 }, { -20.0f, 30.0f, -50 }, { 15.0f, 15.0f, 0 } };
    const char* ids[] = { "decay", "tone", "level" };

    for (const auto& drag : drags)
    {
        EditorRig rig;
        const auto knobs = Kr9EditorProbe::knobs (*rig.editor);

        for (size_t i = 0; i < knobs.size(); ++i)
        {
            SCOPED_TRACE (juce::String (ids[i]) + " dx " + juce::String (drag.dx) + " dy " + juce::String (drag.dy));
            auto& knob = *knobs[i];
            kr9test::setPlain (rig.processor, ids[i], 0.5f);

            const juce::Point<float> start (38.0f, 38.0f);
            const auto end = start + juce::Point<float> (drag.dx, drag.dy);
            // JUCE takes the starting point and value from the mouse-down, so the three calls must
            // come in this order.
            knob.mouseDown (kr9test::mouseEvent (knob, start, start, false));
            knob.mouseDrag (kr9test::mouseEvent (knob, end, start, true));
            knob.mouseUp (kr9test::mouseEvent (knob, end, start, true));

            // The sensitivity is the number of pixels for the full range; were it 250, 40 pixels
            // would give 0.5 + 0.16 = 0.66. The tolerance allows for one 0.001 step of rounding.
            const float expected = 0.5f + (float) drag.pixelsTowardsMax / (float) knob.getMouseDragSensitivity();
            EXPECT_NEAR (rig.processor.parameters.getRawParameterValue (ids[i])->load(), expected, 0.0011f);
        }
    }
}

TEST (Knobs, LeaveThePedalLookBeforeItGoes)
{
    // Notes, as each knob is deleted, whether it still points at the pedal look-and-feel,
    // which outlives the knobs.
    struct DeletionWatch : juce::ComponentListener
    {
        const juce::LookAndFeel* pedalLook = nullptr;
        int deleted = 0;
        int stillAttached = 0;

        void componentBeingDeleted (juce::Component& c) override
        {
            ++deleted;
            if (&c.getLookAndFeel() == pedalLook)
                ++stillAttached;
        }
    };

    // The watch is declared outside the block because its callbacks come from the rig's
    // destruction at the closing brace.
    DeletionWatch watch;
    {
        EditorRig rig;
        watch.pedalLook = Kr9EditorProbe::pedalLookAndFeel (*rig.editor);
        for (auto* knob : Kr9EditorProbe::knobs (*rig.editor))
            knob->addComponentListener (&watch);
    }

    // Without this count the second check would also pass if no callback had come.
    EXPECT_EQ (watch.deleted, 3);
    EXPECT_EQ (watch.stillAttached, 0);
}

namespace
{
    struct FootswitchKey
    {
        const char* name;
        juce::KeyPress key;
        bool stomps;
    };

    // Space and Return stomp when pressed bare; with Shift or Ctrl held they are different key
    // presses and must pass through.
    const FootswitchKey footswitchKeys[] {
        { "Space", juce::KeyPress (juce::KeyPress::spaceKey), true },
        { "Return", juce::KeyPress (juce::KeyPress::returnKey), true },
        { "ShiftSpace", juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0), false },
        { "CtrlReturn", juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { "Tab", juce::KeyPress (juce::KeyPress::tabKey), false },
        { "LetterB", juce::KeyPress ('b'), false },
        { "Up", juce::KeyPress (juce::KeyPress::upKey), false },
    };

    void PrintTo (const FootswitchKey& c, std::ostream* os) { *os << c.name; }

    class FootswitchKeys : public ::testing::TestWithParam<FootswitchKey> {};
} // namespace

TEST_P (FootswitchKeys, StompLikeAClickOrLeaveTheKeyToOthers)
{
    const auto& c = GetParam();
    EditorRig rig;
    rig.countRepaints();
    HostLog host;
    rig.processor.addListener (&host);
    const int bypassIndex = rig.processor.parameters.getParameter ("bypass")->getParameterIndex();
    auto& footswitch = Kr9EditorProbe::footswitch (*rig.editor);

    EXPECT_EQ (footswitch.keyPressed (c.key), c.stomps) << "a key it does not use goes on to the editor and the host";
    EXPECT_EQ (kr9test::bypassed (rig.processor), c.stomps);
    EXPECT_EQ (rig.takeRepaints(), c.stomps ? 1 : 0);
    if (c.stomps)
    {
        EXPECT_TRUE (footswitch.keyPressed (c.key));
        EXPECT_FALSE (kr9test::bypassed (rig.processor));
    }

    rig.processor.removeListener (&host);
    using Writes = std::vector<std::pair<int, float>>;
    // These are the same two writes that a double click makes. A key that is not used must leave
    // the list empty.
    const Writes clickWrites { { bypassIndex, 1.0f }, { bypassIndex, 0.0f } };
    EXPECT_EQ (host.changes, c.stomps ? clickWrites : Writes());
    EXPECT_EQ (host.gestures, 0) << "a stomp is one write, as a click is";
}

INSTANTIATE_TEST_SUITE_P (Keys, FootswitchKeys, ::testing::ValuesIn (footswitchKeys),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (BypassWatcher, TellsTheStatusOfEveryChangeOnce)
{
    EditorRig rig;
    std::vector<std::string> announced;
    Kr9EditorProbe::status (*rig.editor).announce = [&] (const juce::String& word) { announced.push_back (word.toStdString()); };
    const auto tick = [&] { Kr9EditorProbe::tick (*rig.editor); };

    // The first tick must stay silent, because the editor has known the starting state since it
    // was built.
    tick();
    kr9test::setPlain (rig.processor, "bypass", 1.0f); // the host's automation
    tick();
    tick();
    Kr9EditorProbe::footswitch (*rig.editor).stomp(); // the player
    tick();
    kr9test::setPlain (rig.processor, "bypass", 1.0f);
    kr9test::setPlain (rig.processor, "bypass", 0.0f); // gone again before anyone saw it
    // Bypass is off again, as it was at the last tick, so there is nothing to announce.
    tick();

    EXPECT_EQ (announced, (std::vector<std::string> { "BYPASS", "ON" }));
    EXPECT_EQ (Kr9EditorProbe::status (*rig.editor).getWord(), "ON");
}

TEST (Editor, OpenedOnABypassedPedalShowsItWithoutAnnouncingIt)
{
    Kr9Processor processor;
    kr9test::setPlain (processor, "bypass", 1.0f);
    std::unique_ptr<Kr9Editor> editor (static_cast<Kr9Editor*> (processor.createEditorIfNeeded()));
    // No tick has run, so building the editor must be enough for the word and the switch to show
    // the state.
    EXPECT_EQ (Kr9EditorProbe::status (*editor).getWord(), "BYPASS");
    EXPECT_TRUE (Kr9EditorProbe::footswitch (*editor).isDown());
}

TEST (Editor, OutlivingItsProcessorItChangesNothing)
{
    // A careless host deletes the processor first: the editor must then
    // neither touch it nor take anything down with it.
    auto processor = std::make_unique<Kr9Processor>();
    std::unique_ptr<Kr9Editor> editor (static_cast<Kr9Editor*> (processor->createEditorIfNeeded()));
    kr9test::setPlain (*processor, "bypass", 1.0f);
    // The tick lets the editor see bypass on before the processor goes. It keeps that state, while
    // the footswitch asks the parameter itself, which is why the two disagree below.
    Kr9EditorProbe::tick (*editor);
    processor = nullptr;

    auto& footswitch = Kr9EditorProbe::footswitch (*editor);
    footswitch.stomp();
    footswitch.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    kr9test::press (*editor, 140, 322);
    Kr9EditorProbe::tick (*editor);
    EXPECT_TRUE (editor->isBypassed()) << "the last state it saw";
    EXPECT_FALSE (footswitch.isDown()) << "no parameter left to read";

    for (auto* knob : Kr9EditorProbe::knobs (*editor))
    {
        auto& pedalKnob = static_cast<PedalKnob&> (*knob);
        pedalKnob.setValueFromAssistance (0.9);
        EXPECT_TRUE (pedalKnob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_FALSE (pedalKnob.valueText().isEmpty());
    }
    editor->setSize (280, 400);
    // The destructor belongs to the test, since it too runs with the processor gone.
    editor = nullptr;
}
