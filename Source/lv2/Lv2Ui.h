#pragma once

#include "Lv2EditorFrame.h"
#include "Lv2Ports.h"

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>

class Kr9Processor;

namespace kr9lv2
{
const LV2UI_Descriptor& uiDescriptor();

// The pedal's face as an LV2 UI for either plug-in, embedded in the host's
// X11 window. It talks to the plug-in only through the control ports, so it
// works wherever the host runs it: it owns a processor of its own as the
// knobs' model (it never runs audio), which the host's port changes set and
// whose knob and footswitch moves go to the host through its port write
// function, inside the host's touch notifications where it offers them.
// The host's main thread is the framework's message thread; the host's idle
// calls run its messages and X events.
class Lv2Ui : private juce::AudioProcessorParameter::Listener
{
public:
    // Nothing without the host's parent window.
    static std::unique_ptr<Lv2Ui> create (LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                                          const LV2_Feature* const* features);
    ~Lv2Ui() override;

    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    int idle();
    uint32_t setOptions (const LV2_Options_Option* options);

private:
    Lv2Ui (LV2UI_Write_Function write, LV2UI_Controller controller);

    void readOptions (const LV2_Options_Option* options);
    void tellHostTheSize();
    int controlOf (int parameterIndex) const;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
    std::unique_ptr<Kr9Processor> model;
    std::array<juce::RangedAudioParameter*, numPedalControls> parameters {};
    std::unique_ptr<EditorFrame> frame;

    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2_URID_Map* map = nullptr;
    std::optional<double> hostScale; // ui:scaleFactor, when the host gives it
    // The host's pixels in the face's: under GDK_SCALE a GTK host (jalv,
    // through suil) counts sizes in pixels that many times larger.
    double hostPixel = 1.0;
    bool settingFromHost = false; // the host's own changes are not sent back
    std::array<bool, numPedalControls> inGesture {}; // between the editor's gesture begin and end
};
} // namespace kr9lv2
