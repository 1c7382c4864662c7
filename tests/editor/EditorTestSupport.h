#pragma once

#include "CaseName.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <array>
#include <cctype>
#include <memory>
#include <string>

// Friend of Kr9Editor: reaches the knobs and drives the timer by hand.
struct Kr9EditorProbe
{
    static void tick (Kr9Editor& editor) { editor.timerCallback(); }
    static bool timerRunning (const Kr9Editor& editor) { return editor.isTimerRunning(); }
    static int timerInterval (const Kr9Editor& editor) { return editor.getTimerInterval(); }
    static const juce::LookAndFeel* pedalLookAndFeel (const Kr9Editor& editor) { return &editor.pedalLookAndFeel; }

    static std::array<juce::Slider*, 3> knobs (Kr9Editor& editor)
    {
        return { &editor.decayKnob, &editor.toneKnob, &editor.levelKnob };
    }

    static const KnobReadout& readout (const Kr9Editor& editor) { return editor.readout; }
    static Footswitch& footswitch (Kr9Editor& editor) { return editor.footswitch; }
    static PedalStatus& status (Kr9Editor& editor) { return editor.status; }
    static bool readoutLingering (const Kr9Editor& editor) { return editor.readout.isTimerRunning(); }
    static void endReadoutLinger (Kr9Editor& editor) { editor.readout.timerCallback(); }
};

namespace kr9test
{
    inline void setPlain (Kr9Processor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    inline bool bypassed (Kr9Processor& processor)
    {
        return processor.parameters.getRawParameterValue ("bypass")->load() > 0.5f;
    }

    // An event at pos (component coordinates) of a press that began at downPos, with the
    // given buttons and keys held, as the clicks-th click in a row.
    inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> pos,
                                        juce::Point<float> downPos, bool dragged,
                                        juce::ModifierKeys mods, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 pos,
                 mods,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &target, &target, now, downPos, now, clicks, dragged };
    }

    // A left-button event at pos (component coordinates) of a press that began at downPos.
    inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> pos,
                                        juce::Point<float> downPos, bool dragged)
    {
        return mouseEvent (target, pos, downPos, dragged, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    }

    inline void press (Kr9Editor& editor, int x, int y)
    {
        const juce::Point<float> at ((float) x, (float) y);
        editor.mouseDown (mouseEvent (editor, at, at, false));
    }

    // Counts repaint requests reaching a component. Installed as its cached image, it is
    // told of every repaint of the component or its children, and paints nothing itself.
    class RepaintCounter : public juce::CachedComponentImage
    {
    public:
        explicit RepaintCounter (int& countToUse) : count (countToUse) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}

    private:
        int& count;
    };

    // A processor with an open editor, built the way a host builds it.
    struct EditorRig
    {
        Kr9Processor processor;
        int repaints = 0; // outlives the editor, which may still repaint while closing
        std::unique_ptr<Kr9Editor> editor { static_cast<Kr9Editor*> (processor.createEditorIfNeeded()) };

        // Makes repaint requests countable; the editor then no longer paints (no snapshots).
        void countRepaints()
        {
            editor->setVisible (true);
            editor->setCachedComponentImage (new RepaintCounter (repaints));
            repaints = 0;
        }

        int takeRepaints() { return std::exchange (repaints, 0); }
    };
} // namespace kr9test
