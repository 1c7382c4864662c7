#pragma once

#include "Footswitch.h"
#include "KnobReadout.h"
#include "PedalKnob.h"
#include "PedalLookAndFeel.h"
#include "PedalStatus.h"
#include "PluginProcessor.h"
#include "RepaintPump.h"

#include <functional>
#include <memory>

// The pedal face: three knobs on the parameters, a readout of the value a knob
// is being set to, a footswitch for bypass, the status LED and word, and a
// timer that repaints (and tells assistive technology) when bypass is
// changed from outside (automation, state). Tab reaches the knobs, then the
// footswitch.
class Kr9Editor : public juce::AudioProcessorEditor,
                  private juce::Timer
{
public:
    explicit Kr9Editor (Kr9Processor& processor);
    ~Kr9Editor() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isBypassed() const;

    // Gives a right-click on a knob or the footswitch to the caller, with the
    // parameter's ID, instead of the host's menu (knobs) or the switch (the
    // footswitch). The standalone app uses it for its MIDI learn menu; in a
    // host it is never set.
    void setControlMenu (std::function<void (const juce::String& parameterId)> showMenu);
    juce::Rectangle<int> footswitchArea() const;

    // Called by the processor as it goes while its editor is still open (a
    // careless host): the editor lets go of it, and from then on shows its
    // last state and changes nothing.
    void processorGoing();

private:
    void timerCallback() override;

    void drawScrew (juce::Graphics& g, float cx, float cy, float slotAngle) const;
    void drawLed (juce::Graphics& g, bool lit) const;
    void drawFootswitch (juce::Graphics& g, bool pressed) const;

    // Declaration order is destruction order in reverse: attachments, then knobs,
    // then the look-and-feel they were drawn with.
    Kr9Processor& processorRef;
    PedalLookAndFeel pedalLookAndFeel;
    PedalKnob decayKnob;
    PedalKnob toneKnob;
    PedalKnob levelKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> decayAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> toneAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> levelAttachment;
    KnobReadout readout;
    Footswitch footswitch;
    PedalStatus status;
    std::function<void (const juce::String&)> controlMenu;
    bool lastBypassed = false;
    bool processorGone = false;
    // Under Wine the face would not redraw in a host's window without it.
    RepaintPump repaintPump;

    // Lets the editor tests reach the knobs and drive the timer by hand.
    friend struct Kr9EditorProbe;

    JUCE_DECLARE_NON_COPYABLE (Kr9Editor)
};
