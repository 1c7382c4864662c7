/*
 * Draws the pedal's editor offscreen twice, active and bypassed, and reads pixels back from both
 * pictures. Expected colours are computed from gradients and overlays, so no reference picture is
 * stored. The table of cases is built during static initialisation, before the GUI is up; the
 * pictures are drawn later, on the first call to image(), and shared by the tests. The
 * parameterised test checks single points, and the PedalFace tests count pixels over whole
 * regions.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>

namespace
{
    enum class State { on, bypassed, both };

    // The pedal painted offscreen at 280 by 400, knobs at 0, 0.5 and 1.
    juce::Image render (bool bypass)
    {
        kr9test::EditorRig rig;
        kr9test::setPlain (rig.processor, "decay", 0.0f);
        kr9test::setPlain (rig.processor, "tone", 0.5f);
        kr9test::setPlain (rig.processor, "level", 1.0f);
        kr9test::setPlain (rig.processor, "bypass", bypass ? 1.0f : 0.0f);
        return rig.editor->createComponentSnapshot (rig.editor->getLocalBounds(), true, 1.0f);
    }

    const juce::Image& image (bool bypass)
    {
        // Local statics put off the drawing until a test first asks, when JUCE is initialised; at
        // namespace scope it would run before main(). The first call draws both pictures,
        // whichever it returns.
        static const juce::Image on = render (false);
        static const juce::Image off = render (true);
        return bypass ? off : on;
    }

    int channelDistance (juce::Colour a, juce::Colour b)
    {
        // The largest difference in one channel, not a sum. The byte values widen to int before
        // subtracting, so 0x10 - 0x2A gives -26 and counts as 26.
        return juce::jmax (std::abs (a.getRed() - b.getRed()),
                           std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()),
                           std::abs (a.getAlpha() - b.getAlpha()));
    }

    // Colour of a two-point linear gradient at (x, y), by projection onto its axis.
    juce::Colour gradientAt (juce::Colour c1, juce::Point<float> p1, juce::Colour c2, juce::Point<float> p2, int x, int y)
    {
        const auto axis = p2 - p1;
        const auto rel = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - p1;
        // t is 0 at p1 and 1 at p2, and is held there beyond the ends; the two points must differ,
        // or this divides by zero. For enclosureAt (7, 30) rel is (2.5, 25.5) and axis (270, 390),
        // so t = 10620 / 225000, about 0.047.
        const float t = juce::jlimit (0.0f, 1.0f, (rel.x * axis.x + rel.y * axis.y) / (axis.x * axis.x + axis.y * axis.y));
        return c1.interpolatedWith (c2, t);
    }

    juce::Colour enclosureAt (int x, int y)
    {
        return gradientAt (juce::Colour (0xFF2A7D6Eu), { 5.0f, 5.0f }, juce::Colour (0xFF0A3330u), { 275.0f, 395.0f }, x, y);
    }

    juce::Colour capAt (int x, int y, float drop)
    {
        // Both ends move down by drop, so the shading travels with the cap: at (135, 308) t is 20
        // / 76 = 0.26 at rest and 18.5 / 76 = 0.24 with a drop of 1.5.
        return gradientAt (juce::Colour (0xFFDCDCE1u), { 121.0f, 303.0f + drop },
                           juce::Colour (0xFF8F8F98u), { 159.0f, 341.0f + drop }, x, y);
    }

    juce::Colour whiteOver (juce::Colour base, float alpha)
    {
        return base.overlaidWith (juce::Colours::white.withAlpha (alpha));
    }

    // These two must stay above pixelCases, which copies them: objects at namespace scope are
    // initialised in order of definition.
    const juce::Colour backdrop (0xFF101013u);
    const juce::Colour cream (0xFFF3E2C7u);

    struct PixelCase
    {
        const char* what;
        State state;
        int x, y;
        juce::Colour expected;
        // The largest channel distance that still counts as a match; with matches false the
        // distance must exceed it.
        int tolerance;
        bool matches = true; // false: the pixel must be far from the expected colour
    };

    // The cap is read at the same two points in both states, and the highlight has to swap from
    // the upper to the lower. The pointer points repeat 78 px further right for each knob, which
    // is also read at the two places its pointer must have left.
    const PixelCase pixelCases[] = {
        { "backdrop in the left margin", State::both, 2, 200, backdrop, 0 },
        { "backdrop behind the top-left corner", State::both, 7, 7, backdrop, 0 },
        { "backdrop behind the bottom-right corner", State::both, 272, 392, backdrop, 0 },
        { "enclosure near its top-left end", State::both, 7, 30, enclosureAt (7, 30), 3 },
        { "enclosure near its bottom-right end", State::both, 272, 340, enclosureAt (272, 340), 3 },
        { "gloss over the enclosure", State::both, 15, 100, whiteOver (enclosureAt (15, 100), 0.12f), 3 },
        { "no gloss below 0.42 of the enclosure", State::both, 15, 180, enclosureAt (15, 180), 3 },

        { "LED lens lit", State::on, 140, 108, juce::Colour (0xFFFF5147u), 1 },
        { "LED lens dark", State::bypassed, 140, 108, juce::Colour (0xFF57120Eu), 1 },

        { "cap highlight top at rest", State::on, 135, 308, whiteOver (capAt (135, 308, 0.0f), 0.5f), 4 },
        { "cap below its highlight at rest", State::on, 135, 316, capAt (135, 316, 0.0f), 4 },
        { "pressed cap above its lowered highlight", State::bypassed, 135, 308, capAt (135, 308, 1.5f), 4 },
        { "pressed cap highlight reaches lower", State::bypassed, 135, 316, whiteOver (capAt (135, 316, 1.5f), 0.5f), 4 },

        // Pointers: decay at 0 points to 7 o'clock, tone at 0.5 to 12, level at 1 to 5.
        { "decay pointer at 7 o'clock", State::both, 52, 188, cream, 2 },
        { "decay pointer not at 12", State::both, 61, 160, cream, 100, false },
        { "decay pointer not at 5", State::both, 71, 188, cream, 100, false },
        { "tone pointer at 12 o'clock", State::both, 139, 160, cream, 2 },
        { "tone pointer not at 7", State::both, 130, 188, cream, 100, false },
        { "tone pointer not at 5", State::both, 149, 188, cream, 100, false },
        { "level pointer at 5 o'clock", State::both, 227, 188, cream, 2 },
        { "level pointer not at 7", State::both, 208, 188, cream, 100, false },
        { "level pointer not at 12", State::both, 217, 160, cream, 100, false },
    };

    void PrintTo (const PixelCase& c, std::ostream* os) { *os << c.what << " at (" << c.x << ", " << c.y << ")"; }

    class PedalPixels : public ::testing::TestWithParam<PixelCase> {};

    // Pixels in r that differ between the active and the bypassed face.
    int differingPixels (juce::Rectangle<int> r)
    {
        int n = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (image (false).getPixelAt (x, y) != image (true).getPixelAt (x, y))
                    ++n;
        return n;
    }

    // Pixels in r much lighter than the green enclosure: lettering.
    int letteringPixels (bool bypass, juce::Rectangle<int> r)
    {
        // Red tells the two apart: the enclosure's red runs from 0x2A down to 0x0A, and the 0.12
        // gloss lifts it to about 0x44 at most, well under 0x90.
        int n = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (image (bypass).getPixelAt (x, y).getRed() > 0x90)
                    ++n;
        return n;
    }
} // namespace

TEST_P (PedalPixels, ReadBackFromTheRender)
{
    const auto& c = GetParam();

    for (bool bypass : { false, true })
    {
        if ((c.state == State::on && bypass) || (c.state == State::bypassed && ! bypass))
            continue;

        const auto& img = image (bypass);
        // Ends the test on a wrong size, since the coordinates would then point at other parts of
        // the face.
        ASSERT_EQ (img.getBounds(), juce::Rectangle<int> (0, 0, 280, 400));
        const auto actual = img.getPixelAt (c.x, c.y);
        const int distance = channelDistance (actual, c.expected);

        if (c.matches)
            EXPECT_LE (distance, c.tolerance) << c.what << ": got " << actual.toDisplayString (true)
                                              << ", expected " << c.expected.toDisplayString (true);
        else
            EXPECT_GT (distance, c.tolerance) << c.what << ": got " << actual.toDisplayString (true);
    }
}

// The descriptions become test names, which GoogleTest requires to be unique within the suite, so
// keep them distinct.
INSTANTIATE_TEST_SUITE_P (Face, PedalPixels, ::testing::ValuesIn (pixelCases),
                          [] (const auto& testInfo) { return kr9test::caseName (testInfo.param.what); });

TEST (PedalFace, StatusWordReadsOnOrBypass)
{
    const juce::Rectangle<int> word (158, 102, 60, 12);
    const auto wordStart = word.withWidth (14); // room for "ON"
    const auto wordTail = word.withTrimmedLeft (18); // only "BYPASS" reaches here

    EXPECT_GT (differingPixels (word), 20);
    EXPECT_GT (letteringPixels (false, wordStart), 5);
    EXPECT_GT (letteringPixels (true, wordStart), 5);
    EXPECT_EQ (letteringPixels (false, wordTail), 0);
    EXPECT_GT (letteringPixels (true, wordTail), 5);
}

TEST (PedalFace, OnlyLedWordAndCapFollowTheBypass)
{
    const juce::Rectangle<int> led (125, 93, 31, 31);
    const juce::Rectangle<int> word (158, 102, 60, 12);
    // Tall enough for both positions of the cap: its gradient ends at y 341 at rest and 342.5 when
    // pressed, and the last row here is 343.
    const juce::Rectangle<int> cap (121, 303, 39, 41);
    const auto whole = image (false).getBounds();

    int elsewhere = 0;
    for (int y = 0; y < whole.getHeight(); ++y)
        for (int x = 0; x < whole.getWidth(); ++x)
            if (! led.contains (x, y) && ! word.contains (x, y) && ! cap.contains (x, y)
                && image (false).getPixelAt (x, y) != image (true).getPixelAt (x, y))
                ++elsewhere;

    EXPECT_EQ (elsewhere, 0);
    // Without these two lower bounds, a face that ignored the bypass altogether would pass, as
    // nothing would differ elsewhere either.
    EXPECT_GT (differingPixels (led), 100);
    EXPECT_GT (differingPixels (cap), 50);
}
