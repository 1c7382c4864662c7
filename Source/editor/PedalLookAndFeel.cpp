/*
 * Draws a rotary slider as a pedal knob, painting from back to front so that each layer covers
 * part of the one before: value arc and ticks, shadow, body, grip ring, cap, pointer. The body,
 * ring, cap and pointer scale with the shorter side of the given area. The slider position becomes
 * one angle, shared by the arc and the pointer, and nothing is kept between calls.
 */
#include "PedalLookAndFeel.h"

#include "Palette.h"

#include <cmath>

namespace
{
    // Point at angle phi (clockwise from 12 o'clock) and distance rho from (cx, cy).
    juce::Point<float> polar (float cx, float cy, float rho, float phi)
    {
        // Screen y grows downwards, so the cosine is subtracted: phi 0 lands at (cx, cy - rho), a
        // quarter turn at (cx + rho, cy).
        return { cx + rho * std::sin (phi), cy - rho * std::cos (phi) };
    }
} // namespace

void PedalLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                         juce::Slider&)
{
    // The body is slightly flattened; every circular radius is taken from half its width.
    const float s = (float) juce::jmin (width, height);
    const juce::Rectangle<float> knob (((float) x + (float) width * 0.5f) - s * 0.5f,
                                       ((float) y + (float) height * 0.5f) - 0.46f * s,
                                       s,
                                       0.92f * s);
    const float cx = knob.getCentreX();
    const float cy = knob.getCentreY();
    const float r = s / 2.0f;
    // With a start of 1.2 pi and an end of 2.8 pi, position 0.5 gives 2 pi, which points straight
    // up.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    const juce::PathStrokeType trackStroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path covered;
    covered.addCentredArc (cx, cy, r + 4.0f, r + 4.0f, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (Palette::aqua);
    g.strokePath (covered, trackStroke);

    juce::Path remaining;
    remaining.addCentredArc (cx, cy, r + 4.0f, r + 4.0f, 0.0f, angle, rotaryEndAngle, true);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.strokePath (remaining, trackStroke);

    g.setColour (juce::Colours::white.withAlpha (0.65f));
    // Eleven ticks for ten equal steps, so both ends of the travel get one.
    for (int i = 0; i <= 10; ++i)
    {
        const float tickAngle = rotaryStartAngle + ((float) i / 10.0f) * (rotaryEndAngle - rotaryStartAngle);
        const auto inner = polar (cx, cy, r - 1.0f, tickAngle);
        const auto outer = polar (cx, cy, r + 1.5f, tickAngle);
        g.drawLine (inner.x, inner.y, outer.x, outer.y, 1.2f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The body's own ellipse moved 3 down; the body painted next leaves only its lower rim
    // showing.
    g.fillEllipse (knob.getX(), knob.getY() + 3.0f, s, 0.92f * s);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF55555Eu), cx - r, cy - r,
                                             juce::Colour (0xFF232328u), cx + r, cy + r, false));
    g.fillEllipse (knob);

    // Grip ring: fixed dashes that do not turn with the value.
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    const float twoPi = juce::MathConstants<float>::twoPi;
    for (int k = 0; k < 12; ++k)
    {
        juce::Path dash;
        // The circle is cut into 24 parts and the even ones are drawn: k = 1 runs from 30 to 45
        // degrees.
        dash.addCentredArc (cx, cy, r - 1.5f, r - 1.5f, 0.0f,
                            ((float) (2 * k) / 24.0f) * twoPi,
                            ((float) (2 * k + 1) / 24.0f) * twoPi,
                            true);
        g.strokePath (dash, juce::PathStrokeType (2.5f));
    }

    // Taken off on all four sides, hence 0.68 r below: for s = 76 the cap is 50.16 by 44.08.
    const float inset = 0.34f * r;
    const juce::Rectangle<float> cap (knob.getX() + inset,
                                      knob.getY() + inset,
                                      juce::jmax (0.0f, s - 0.68f * r),
                                      juce::jmax (0.0f, 0.92f * s - 0.68f * r));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3C3C44u), cap.getX(), cap.getY(),
                                             juce::Colour (0xFF17171Bu), cap.getRight(), cap.getBottom(), false));
    g.fillEllipse (cap);

    g.setColour (Palette::cream);
    // 0.62 r lies between the cap's half height (0.58 r) and half width (0.66 r), so an upright
    // pointer just passes the cap's edge.
    const auto tip = polar (cx, cy, 0.62f * r, angle);
    g.drawLine (cx, cy, tip.x, tip.y, 3.0f);
    g.fillEllipse (cx - 2.5f, cy - 2.5f, 5.0f, 5.0f);
}
