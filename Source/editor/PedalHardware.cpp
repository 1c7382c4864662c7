// The pedal's hardware: screws, status LED and footswitch. These only draw; the
// caller passes the states and resets its own colour afterwards.
#include "PluginEditor.h"

#include <cmath>

namespace
{
    // The final false makes the gradient linear, running from (x1, y1) to (x2, y2); the ellipse
    // itself is given by its top left corner and size.
    void fillGradientEllipse (juce::Graphics& g, juce::Colour from, float x1, float y1,
                              juce::Colour to, float x2, float y2,
                              float x, float y, float w, float h)
    {
        g.setGradientFill (juce::ColourGradient (from, x1, y1, to, x2, y2, false));
        g.fillEllipse (x, y, w, h);
    }
} // namespace

// cx and cy are the centre, and slotAngle is in radians: 0 lays the slot flat, pi/2 stands it
// upright. The slot reaches 4 px each way, inside the 5.5 px radius.
void Kr9Editor::drawScrew (juce::Graphics& g, float cx, float cy, float slotAngle) const
{
    fillGradientEllipse (g, juce::Colour (0xFFE8E8ECu), cx - 5.0f, cy - 5.0f,
                         juce::Colour (0xFF7D7D85u), cx + 5.0f, cy + 5.0f,
                         cx - 5.5f, cy - 5.5f, 11.0f, 11.0f);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (cx - 5.5f, cy - 5.5f, 11.0f, 11.0f, 0.8f);

    // Screen y grows downward, so a growing angle turns the slot clockwise.
    const float dx = 4.0f * std::cos (slotAngle);
    const float dy = 4.0f * std::sin (slotAngle);
    g.setColour (juce::Colour (0xFF3A3A40u));
    g.drawLine (cx - dx, cy - dy, cx + dx, cy + dy, 1.6f);
}

// Paints from back to front around (mx, 108): bezel, dark ring, glow when lit, lens, highlight.
// The discs share that centre because each top is 108 minus the radius, as in 98.5 + 9.5 and 101 +
// 7.
void Kr9Editor::drawLed (juce::Graphics& g, bool lit) const
{
    const float mx = (float) getWidth() * 0.5f;

    g.setColour (juce::Colour (0xFFC9C9CFu));
    g.fillEllipse (mx - 9.5f, 98.5f, 19.0f, 19.0f);

    g.setColour (juce::Colour (0xFF55555Cu));
    g.fillEllipse (mx - 8.0f, 100.0f, 16.0f, 16.0f);

    // Two translucent discs overlap, so the halo is stronger near the lens and weakens in a step
    // at 10.5 px.
    if (lit)
    {
        const juce::Colour glow (0xFFFF3B30u);
        g.setColour (glow.withAlpha (0.3f));
        g.fillEllipse (mx - 14.7f, 93.3f, 29.4f, 29.4f);
        g.setColour (glow.withAlpha (0.35f));
        g.fillEllipse (mx - 10.5f, 97.5f, 21.0f, 21.0f);
    }

    g.setColour (lit ? juce::Colour (0xFFFF5147u) : juce::Colour (0xFF57120Eu));
    g.fillEllipse (mx - 7.0f, 101.0f, 14.0f, 14.0f);

    g.setColour (juce::Colours::white.withAlpha (lit ? 0.85f : 0.18f));
    g.fillEllipse (mx - 3.15f, 104.15f, 3.85f, 2.8f);
}

// The plate and the raised cap are centred on y 322 (296 + 26 and 303 + 19), the shadow 3 px lower
// at 325.
void Kr9Editor::drawFootswitch (juce::Graphics& g, bool pressed) const
{
    // Same centre as footswitchArea(): the truncated half width.
    const float fx = (float) (getWidth() / 2 - 32) + 32.0f;
    // Added to the cap and its highlight alone: pressed, the cap's top goes from 303 to 304.5.
    const float d = pressed ? 1.5f : 0.0f;

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (fx - 27.0f, 298.0f, 54.0f, 54.0f);

    fillGradientEllipse (g, juce::Colour (0xFFF0F0F4u), fx - 26.0f, 296.0f,
                         juce::Colour (0xFF83838Cu), fx + 26.0f, 348.0f,
                         fx - 26.0f, 296.0f, 52.0f, 52.0f);

    // Only the cap travels when the switch is down.
    fillGradientEllipse (g, juce::Colour (0xFFDCDCE1u), fx - 19.0f, 303.0f + d,
                         juce::Colour (0xFF8F8F98u), fx + 19.0f, 341.0f + d,
                         fx - 19.0f, 303.0f + d, 38.0f, 38.0f);

    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillEllipse (fx - 11.0f, 308.0f + d, 13.0f, 8.0f);
}
