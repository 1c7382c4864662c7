/*
 * Draws an impulse response as a PNG in memory, with the waveform above and the energy decay curve
 * below on the same time scale. drawImpulsePlot lays out both panels and their time axes first, so
 * that the curves lie over the grid. energyDecayDb turns the samples into a falling curve that
 * starts at 0 dB, and timeToMinus60 searches that curve for the point drawDecay marks. The drawing
 * helpers put their axis labels outside the rectangle they are given, so the caller must leave
 * margins.
 */
#include "Plot.h"

#include <cmath>

namespace kr9cli
{
namespace
{
constexpr int width = 1200, height = 820;
// The bottom of the decay panel; it has to stay below -60 for the -60 dB line to fall inside.
constexpr float floorDb = -80.0f;

const juce::Colour background { 0xff14181b }, panel { 0xff1c2227 }, grid { 0xff2e373d }, ink { 0xffdde4e8 },
    faint { 0xff8a979f }, leftColour { 0xff7fe7d2 }, rightColour { 0xfff0b45e }, marker { 0xffe8615a };

double niceStep (double span, int maximumTicks)
{
    for (double decade = 0.001;; decade *= 10.0)
        for (double multiple : { 1.0, 2.0, 5.0 })
            if (span / (decade * multiple) <= maximumTicks)
                return decade * multiple;
}

juce::String secondsText (double seconds, double step)
{
    // Just enough decimals to tell neighbouring ticks apart: a step of 0.5 needs one, 0.05 needs
    // two.
    const int decimals = step >= 1.0 ? 0 : step >= 0.1 ? 1 : step >= 0.01 ? 2 : 3;
    return juce::String (seconds, decimals);
}

// Time grid and labels under a panel spanning `duration` seconds.
void drawTimeAxis (juce::Graphics& g, juce::Rectangle<float> area, double duration)
{
    const double step = niceStep (duration, 12);

    // Repeated addition gathers rounding error; the small allowance keeps a last tick that falls
    // on the end of the panel.
    for (double t = 0.0; t <= duration + step * 1e-6; t += step)
    {
        const float x = area.getX() + (float) (t / duration) * area.getWidth();
        g.setColour (grid);
        g.drawVerticalLine ((int) std::round (x), area.getY(), area.getBottom());
        g.setColour (faint);
        g.drawText (secondsText (t, step), juce::Rectangle<float> (x - 40.0f, area.getBottom() + 4.0f, 80.0f, 16.0f),
                    juce::Justification::centred);
    }

    g.drawText ("time (s)", juce::Rectangle<float> (area.getRight() - 100.0f, area.getBottom() + 20.0f, 100.0f, 16.0f),
                juce::Justification::centredRight);
}

void drawWaveform (juce::Graphics& g, juce::Rectangle<float> area, const juce::AudioBuffer<float>& response, double sampleRate)
{
    const int numSamples = response.getNumSamples();

    // The dry impulse dwarfs the reverberation: scale to what follows it and
    // let the first millisecond run off the panel.
    const int skip = juce::jmin (numSamples, juce::jmax (1, (int) (sampleRate * 0.001)));
    // At 48000 Hz the first 48 samples set direct and the rest set scale. Both are taken over all
    // channels, so the channels can be compared by height.
    float scale = 0.0f, direct = 0.0f;

    for (int ch = 0; ch < response.getNumChannels(); ++ch)
    {
        direct = juce::jmax (direct, response.getMagnitude (ch, 0, skip));
        scale = juce::jmax (scale, response.getMagnitude (ch, skip, numSamples - skip));
    }

    // Nothing sounds after the first millisecond, so the direct sound sets the scale. The tiny
    // minimum avoids a division by zero when that is silent too.
    if (scale <= 0.0f)
        scale = juce::jmax (direct, 1.0e-9f);

    const float mid = area.getCentreY(), half = area.getHeight() * 0.5f * 0.95f;
    g.setColour (grid);
    g.drawHorizontalLine ((int) mid, area.getX(), area.getRight());

    // The second channel is drawn over the first and is more transparent, so the first shows
    // through.
    const juce::Colour colours[] { leftColour.withAlpha (0.85f), rightColour.withAlpha (0.6f) };
    const int columns = (int) area.getWidth();

    for (int ch = 0; ch < response.getNumChannels(); ++ch)
    {
        g.setColour (colours[juce::jmin (ch, 1)]);

        for (int column = 0; column < columns; ++column)
        {
            // Each pixel column covers its own run of samples: with 96000 samples and 1090
            // columns, column 1 covers 88 to 175. The product is taken in 64 bits because an int
            // would overflow beyond about 1.97 million samples.
            const int start = (int) ((juce::int64) numSamples * column / columns);
            // With fewer samples than columns a run could be empty; it then takes one sample,
            // which neighbouring columns may repeat.
            const int end = juce::jmax (start + 1, (int) ((juce::int64) numSamples * (column + 1) / columns));
            // Drawing from minimum to maximum keeps a peak of a single sample visible, which
            // picking one sample per column could miss.
            const auto range = juce::FloatVectorOperations::findMinAndMax (response.getReadPointer (ch, start), juce::jmin (end, numSamples) - start);
            // Screen y grows downwards, so the maximum gives the top. The limits cut the direct
            // sound off at the panel's edge.
            const float top = juce::jlimit (area.getY(), area.getBottom(), mid - range.getEnd() / scale * half);
            const float bottom = juce::jlimit (area.getY(), area.getBottom(), mid - range.getStart() / scale * half);
            g.drawVerticalLine ((int) area.getX() + column, top, juce::jmax (bottom, top + 1.0f));
        }
    }

    g.setColour (faint);
    g.drawText ("+" + juce::String (scale, 3), area.withHeight (16.0f).translated (-66.0f, 0.0f).withWidth (60.0f), juce::Justification::centredRight);
    g.drawText ("-" + juce::String (scale, 3), area.withTrimmedTop (area.getHeight() - 16.0f).translated (-66.0f, 0.0f).withWidth (60.0f),
                juce::Justification::centredRight);

    juce::String legend = response.getNumChannels() > 1 ? "left / right" : "mono";
    // When the direct sound had to set the scale the two are equal, and nothing is off scale to
    // mention.
    if (direct > scale)
        legend << ", direct sound " << juce::String (direct, 3) << " off scale";
    g.setColour (ink);
    g.drawText ("waveform (" + legend + ")", area.reduced (8.0f).withHeight (18.0f), juce::Justification::centredLeft);
}

void drawDecay (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<float>& decayDb, double sampleRate)
{
    // Maps 0 dB to the top and floorDb to the bottom, so -60 dB lies at three quarters of the
    // height. Lower levels, minus infinity included, stay on the bottom edge, which keeps the
    // path's points finite.
    const auto yFor = [&] (float db) { return area.getY() + juce::jlimit (0.0f, 1.0f, db / floorDb) * area.getHeight(); };

    for (float db = 0.0f; db >= floorDb; db -= 10.0f)
    {
        g.setColour (grid);
        g.drawHorizontalLine ((int) yFor (db), area.getX(), area.getRight());
        g.setColour (faint);
        g.drawText (juce::String ((int) db) + " dB", juce::Rectangle<float> (area.getX() - 66.0f, yFor (db) - 8.0f, 60.0f, 16.0f),
                    juce::Justification::centredRight);
    }

    const float y60 = yFor (-60.0f);
    g.setColour (marker.withAlpha (0.7f));
    const float dashes[] { 6.0f, 4.0f };
    g.drawDashedLine ({ area.getX(), y60, area.getRight(), y60 }, dashes, 2, 1.5f);

    const auto numSamples = (int) decayDb.size();
    juce::Path curve;

    // Runs one column past the last so that the curve reaches the right edge; there the index
    // would equal numSamples and is held at the last sample.
    for (int column = 0; column <= (int) area.getWidth(); ++column)
    {
        const int index = juce::jmin (numSamples - 1, (int) ((juce::int64) numSamples * column / (int) area.getWidth()));
        const juce::Point<float> point (area.getX() + (float) column, yFor (decayDb[(size_t) index]));

        if (column == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    g.setColour (leftColour);
    g.strokePath (curve, juce::PathStrokeType (2.0f));

    g.setColour (ink);
    g.drawText ("energy decay curve", area.reduced (8.0f).withHeight (18.0f), juce::Justification::centredRight);

    if (const auto t60 = timeToMinus60 (decayDb, sampleRate))
    {
        // The time is turned back into a sample index and taken as a share of the whole: 1.5 s in
        // a 3 s response falls in the middle, as on the time axis.
        const float x = area.getX() + (float) (*t60 * sampleRate / numSamples) * area.getWidth();
        g.setColour (marker);
        g.drawVerticalLine ((int) x, area.getY(), area.getBottom());
        g.fillEllipse (x - 5.0f, y60 - 5.0f, 10.0f, 10.0f);
        const auto label = "-60 dB at " + juce::String (*t60, 3) + " s";
        const bool leftOfMarker = x > area.getCentreX();
        // The curve runs above the line before the point and below it after,
        // so the label sits in the free corner.
        const auto box = leftOfMarker ? juce::Rectangle<float> (x - 170.0f, y60 + 6.0f, 160.0f, 20.0f)
                                      : juce::Rectangle<float> (x + 10.0f, y60 - 26.0f, 160.0f, 20.0f);
        g.drawText (label, box, leftOfMarker ? juce::Justification::centredRight : juce::Justification::centredLeft);
    }
    else
    {
        g.setColour (marker);
        g.drawText ("does not reach -60 dB within the response", area.reduced (8.0f).withTrimmedTop (area.getHeight() - 34.0f),
                    juce::Justification::centredRight);
    }
}
} // namespace

// Gives, for each sample, the energy from there to the end as a level relative to the total,
// summed over the channels. One channel holding 1.0 and 0.1 leaves 1.01 and then 0.01, which gives
// 0 dB and about -20 dB. An empty or silent response has no total to compare with and returns an
// empty vector.
std::vector<float> energyDecayDb (const juce::AudioBuffer<float>& response)
{
    const int numSamples = response.getNumSamples();
    // The extra zero at the end lets the last sample be summed like the others.
    std::vector<double> remaining ((size_t) numSamples + 1, 0.0);

    // Backward integration of the squared response: what energy is still to come.
    for (int i = numSamples - 1; i >= 0; --i)
    {
        double energy = 0.0;

        for (int ch = 0; ch < response.getNumChannels(); ++ch)
        {
            const double x = response.getSample (ch, i);
            energy += x * x;
        }

        remaining[(size_t) i] = remaining[(size_t) i + 1] + energy;
    }

    if (numSamples == 0 || remaining[0] <= 0.0)
        return {};

    std::vector<float> db ((size_t) numSamples);

    // The values are already squared, hence the factor 10. Zeros at the end of a response leave no
    // energy, and their minus infinity counts as past -60 dB in timeToMinus60.
    for (size_t i = 0; i < db.size(); ++i)
        db[i] = remaining[i] > 0.0 ? (float) (10.0 * std::log10 (remaining[i] / remaining[0])) : -std::numeric_limits<float>::infinity();

    return db;
}

// The curve never rises, so the first sample at or below -60 dB settles the answer, to the nearest
// sample and without interpolation. An empty curve gives no time.
std::optional<double> timeToMinus60 (const std::vector<float>& decayDb, double sampleRate)
{
    for (size_t i = 0; i < decayDb.size(); ++i)
        if (decayDb[i] <= -60.0f)
            return (double) i / sampleRate;

    return std::nullopt;
}

juce::MemoryBlock drawImpulsePlot (const juce::AudioBuffer<float>& response, double sampleRate, const juce::String& caption)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    // Counting at least one sample keeps the duration above zero, since the time axis divides by
    // it.
    const double duration = juce::jmax (1, response.getNumSamples()) / sampleRate;
    // The 80 pixels on the left hold the level labels, which start 66 pixels outside the panel.
    // The 70 pixels between the panels hold the time labels, which reach 36 pixels below.
    const juce::Rectangle<float> wavePanel (80.0f, 70.0f, (float) width - 110.0f, 290.0f);
    const juce::Rectangle<float> decayPanel (80.0f, 430.0f, (float) width - 110.0f, 330.0f);

    g.setColour (ink);
    g.setFont (20.0f);
    g.drawText ("KR-9 Reverb impulse response", juce::Rectangle<float> (20.0f, 14.0f, (float) width - 40.0f, 26.0f), juce::Justification::centredLeft);
    g.setFont (14.0f);
    g.setColour (faint);
    g.drawText (caption, juce::Rectangle<float> (20.0f, 40.0f, (float) width - 40.0f, 20.0f), juce::Justification::centredLeft);

    for (const auto& area : { wavePanel, decayPanel })
    {
        g.setColour (panel);
        g.fillRect (area);
        drawTimeAxis (g, area, duration);
    }

    drawWaveform (g, wavePanel, response, sampleRate);

    const auto decayDb = energyDecayDb (response);

    if (decayDb.empty())
    {
        g.setColour (ink);
        g.drawText ("silent response: no energy decay to draw", decayPanel, juce::Justification::centred);
    }
    else
        drawDecay (g, decayPanel, decayDb, sampleRate);

    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return png.getMemoryBlock();
}
} // namespace kr9cli
