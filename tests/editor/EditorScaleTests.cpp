// The face painted at twice the scale, as on a HiDPI screen or in a host that
// scales its plug-in windows: drawn at device resolution, not 1x pixels enlarged.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image render (float scale)
    {
        kr9test::EditorRig rig;
        kr9test::setPlain (rig.processor, "tone", 0.5f); // its pointer stands straight up from (140, 176)
        return rig.editor->createComponentSnapshot (rig.editor->getLocalBounds(), true, scale);
    }

    struct Profile
    {
        float width = 0.0f; // the pointer's covered width, in device pixels
        int edgePixels = 0; // pixels only partly covered
    };

    // Across one row through the tone pointer, how much of each pixel the cream
    // pointer covers, against the dark cap a few pixels to its left.
    Profile pointerProfile (const juce::Image& image, float scale)
    {
        const int y = juce::roundToInt (160.0f * scale);
        const int from = juce::roundToInt (133.0f * scale);
        const int to = juce::roundToInt (147.0f * scale);
        const float cap = image.getPixelAt (from, y).getFloatRed();
        const float cream = juce::Colour (0xFFF3E2C7u).getFloatRed();

        Profile p;
        for (int x = from; x < to; ++x)
        {
            const float covered = juce::jlimit (0.0f, 1.0f, (image.getPixelAt (x, y).getFloatRed() - cap) / (cream - cap));
            p.width += covered;
            if (covered > 0.1f && covered < 0.9f)
                ++p.edgePixels;
        }
        return p;
    }
} // namespace

TEST (EditorAtScale, TwiceTheScaleIsTwiceTheDevicePixels)
{
    EXPECT_EQ (render (2.0f).getBounds(), juce::Rectangle<int> (0, 0, 560, 800));
}

TEST (EditorAtScale, APointerIsTwiceAsWideWithEdgesAsSharp)
{
    const auto one = pointerProfile (render (1.0f), 1.0f);
    const auto two = pointerProfile (render (2.0f), 2.0f);

    EXPECT_NEAR (one.width, 3.0f, 0.3f) << "the pointer line is 3 px wide at 1x";
    EXPECT_NEAR (two.width, 6.0f, 0.6f);

    // Enlarging the 1x picture would double the soft edge, a pixel pair for each 1x pixel.
    EXPECT_LE (two.edgePixels, one.edgePixels);
}
