// The readout that shows the value a knob is being set to: there while the
// knob moves, gone after, and leaving the face at rest as it was.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

using kr9test::EditorRig;

namespace
{
    using Mods = juce::ModifierKeys;
    // In the knob's own coordinates, this is where each synthetic press, drag and wheel event
    // starts, so the length of a drag is simply its offset from here.
    const juce::Point<float> centre (38.0f, 38.0f);

    // One row of the parameterised test. The callbacks take a plain juce::Slider, so both the
    // generic lambdas below and nothing() fit the std::function fields.
    struct Movement
    {
        const char* what;
        size_t knob;
        std::function<void (juce::Slider&)> start; // the readout shows after this
        std::function<void (juce::Slider&)> end;   // and lingers after this
        const char* text;
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in Movement's namespace;
    // without it a failing case is printed as raw bytes.
    void PrintTo (const Movement& m, std::ostream* os) { *os << m.what; }

    // For movements that are complete in one call, a key press or a wheel step: the linger must
    // already be running when start returns.
    void nothing (juce::Slider&) {}

    // Defaults: decay 0.5, tone 0.6, level 0.5.
    const Movement movements[] = {
        { "decay dragged up 40 px",
          0,
          [] (auto& k) {
              k.mouseDown (kr9test::mouseEvent (k, centre, centre, false));
              // Component y grows downwards, so -40 is a drag upwards. The expected text implies
              // 0.004 per pixel: 0.500 + 40 x 0.004 = 0.660.
              k.mouseDrag (kr9test::mouseEvent (k, centre.translated (0.0f, -40.0f), centre, true));
          },
          [] (auto& k) { k.mouseUp (kr9test::mouseEvent (k, centre.translated (0.0f, -40.0f), centre, true, Mods())); },
          "0.660" },
        { "decay held without moving",
          0,
          [] (auto& k) { k.mouseDown (kr9test::mouseEvent (k, centre, centre, false)); },
          [] (auto& k) { k.mouseUp (kr9test::mouseEvent (k, centre, centre, false, Mods())); },
          "0.500" },
        { "tone up arrow",
          1,
          [] (auto& k) { k.keyPressed (juce::KeyPress (juce::KeyPress::upKey)); },
          nothing,
          "0.610" },
        { "level wheel",
          2,
          [] (auto& k) {
              // The braces clear the fields not set here, such as deltaX and isReversed, which
              // would otherwise hold garbage and could change the step. A deltaY of 0.2 is
              // expected to add 0.03 to the default 0.500.
              juce::MouseWheelDetails wheel {};
              wheel.deltaY = 0.2f;
              k.mouseWheelMove (kr9test::mouseEvent (k, centre, centre, false, Mods()), wheel);
          },
          nothing,
          "0.530" },
    };

    class KnobReadoutShows : public ::testing::TestWithParam<Movement> {};

    juce::Image snapshot (Kr9Editor& editor)
    {
        // At scale 1.0 one image pixel is one component unit, so component bounds can serve
        // directly as pixel areas in the comparisons.
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }

    // The rectangle is the area left out of the count. Its empty default contains no point, so the
    // whole image is compared. The loops take their size from a, so both images must be equally
    // large.
    int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> outside = {})
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (! outside.contains (x, y) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++n;
        return n;
    }
} // namespace

TEST_P (KnobReadoutShows, WhileTheKnobMovesAndIsGoneAfter)
{
    const auto& m = GetParam();
    EditorRig rig;
    auto& knob = *Kr9EditorProbe::knobs (*rig.editor)[m.knob];
    const auto& readout = Kr9EditorProbe::readout (*rig.editor);

    EXPECT_FALSE (readout.isVisible()) << "nothing before the knob is touched";

    m.start (knob);
    EXPECT_TRUE (readout.isVisible());
    EXPECT_EQ (readout.getText(), m.text);
    // The literal above pins the digits; this ties them to the knob's own conversion, so the two
    // formats cannot drift apart unnoticed.
    EXPECT_EQ (readout.getText(), knob.getTextFromValue (knob.getValue())) << "the text the parameter gives hosts";
    EXPECT_EQ (readout.getBounds().getCentreX(), knob.getBounds().getCentreX());
    EXPECT_GE (readout.getY(), knob.getBottom()) << "under the knob";
    // getBottom() is the first row past the component. The readout may therefore touch the knob
    // above, but must leave at least one free row before the footswitch.
    EXPECT_LT (readout.getBottom(), rig.editor->footswitchArea().getY()) << "above the footswitch";

    m.end (knob);
    EXPECT_TRUE (readout.isVisible()) << "a moment after the movement ends";
    EXPECT_TRUE (Kr9EditorProbe::readoutLingering (*rig.editor));

    // Ends the linger through the probe instead of waiting for it, which keeps the test
    // independent of real time.
    Kr9EditorProbe::endReadoutLinger (*rig.editor);
    EXPECT_FALSE (readout.isVisible());
}

// GoogleTest accepts no spaces in test names, so the readable labels go through caseName; the
// results must also be unique.
INSTANTIATE_TEST_SUITE_P (Knobs, KnobReadoutShows, ::testing::ValuesIn (movements),
                          [] (const auto& testInfo) { return kr9test::caseName (testInfo.param.what); });

TEST (KnobReadout, StaysWhileTheButtonIsHeldAndFollowsTheKnobThatMoves)
{
    EditorRig rig;
    auto& decay = *Kr9EditorProbe::knobs (*rig.editor)[0];
    auto& tone = *Kr9EditorProbe::knobs (*rig.editor)[1];
    const auto& readout = Kr9EditorProbe::readout (*rig.editor);

    decay.mouseDown (kr9test::mouseEvent (decay, centre, centre, false));
    decay.mouseDrag (kr9test::mouseEvent (decay, centre.translated (10.0f, 0.0f), centre, true));
    EXPECT_FALSE (Kr9EditorProbe::readoutLingering (*rig.editor)) << "no countdown while the button is held";
    decay.mouseUp (kr9test::mouseEvent (decay, centre.translated (10.0f, 0.0f), centre, true, Mods()));
    EXPECT_TRUE (Kr9EditorProbe::readoutLingering (*rig.editor));

    // Decay's linger is still running here, so the one readout has to change owner: it takes
    // tone's minimum, 0.000, and moves under tone.
    tone.keyPressed (juce::KeyPress (juce::KeyPress::homeKey));
    EXPECT_TRUE (readout.isVisible());
    EXPECT_EQ (readout.getText(), "0.000");
    EXPECT_EQ (readout.getBounds().getCentreX(), tone.getBounds().getCentreX());
}

TEST (KnobReadout, DrawsOnlyItsOwnPlateAndLeavesTheFaceAtRestAsItWas)
{
    EditorRig moved;
    auto& knob = *Kr9EditorProbe::knobs (*moved.editor)[0];
    const auto before = snapshot (*moved.editor);

    knob.mouseDown (kr9test::mouseEvent (knob, centre, centre, false));
    knob.mouseDrag (kr9test::mouseEvent (knob, centre.translated (40.0f, 0.0f), centre, true));
    knob.mouseUp (kr9test::mouseEvent (knob, centre.translated (40.0f, 0.0f), centre, true, Mods()));

    // Taken while the readout is still showing, since this is the area it is allowed to have
    // painted.
    const auto plate = Kr9EditorProbe::readout (*moved.editor).getBounds();
    const auto knobArea = knob.getBounds().expanded (6); // the knob's own turn, arc included
    const auto showing = snapshot (*moved.editor);
    EXPECT_GT (differingPixels (before, showing, knobArea), 200) << "the plate and its text are drawn";

    // Outside the knob and the plate, nothing changed.
    int outsideBoth = 0;
    // Written out because differingPixels can leave out only one rectangle, and here both the knob
    // and the plate must be skipped.
    for (int y = 0; y < showing.getHeight(); ++y)
        for (int x = 0; x < showing.getWidth(); ++x)
            if (! knobArea.contains (x, y) && ! plate.contains (x, y) && before.getPixelAt (x, y) != showing.getPixelAt (x, y))
                ++outsideBoth;
    EXPECT_EQ (outsideBoth, 0);

    Kr9EditorProbe::endReadoutLinger (*moved.editor);

    // At rest, the face is the one a fresh editor paints at the same values.
    EditorRig fresh;
    // The drag's result is read back rather than written as a number, so the two faces agree
    // whatever the drag sensitivity is.
    kr9test::setPlain (fresh.processor, "decay", moved.processor.parameters.getRawParameterValue ("decay")->load());
    // No area is excluded this time: any trace left by the plate or by the finished drag counts as
    // a difference.
    EXPECT_EQ (differingPixels (snapshot (*moved.editor), snapshot (*fresh.editor)), 0);
}
