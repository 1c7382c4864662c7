/*
 * Shows the pedal's editor in the host's window and carries knob values both ways between it and
 * the control ports. create reads the host's features and embeds the frame; after that portEvent
 * sets the model's parameters, and the listener callbacks send the user's moves out through write.
 * Both directions meet in those callbacks, so settingFromHost tells them which changes came from
 * the host. The C descriptor at the end turns the host's handle back into the object.
 */
#include "Lv2Ui.h"

#include "FrameworkDesktopScale.h"
#include "MessageLoop.h"
#include "Lv2PedalControls.h"
#include "Lv2State.h"
#include "PluginProcessor.h"

#include <lv2/atom/atom.h>

#include <cmath>
#include <cstring>

namespace kr9lv2
{
namespace
{
const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    if (features != nullptr)
        for (auto* const* feature = features; *feature != nullptr; ++feature)
            if ((*feature)->URI != nullptr && std::strcmp ((*feature)->URI, uri) == 0)
                return (*feature)->data;
    return nullptr;
}
} // namespace

std::unique_ptr<Lv2Ui> Lv2Ui::create (LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                                      const LV2_Feature* const* features)
{
    void* parent = const_cast<void*> (featureData (features, LV2_UI__parent));
    // The write function is required too, since without it no knob move could reach the plug-in.
    if (parent == nullptr || widget == nullptr || write == nullptr)
        return nullptr;

    std::unique_ptr<Lv2Ui> ui (new Lv2Ui (write, controller));
    ui->touch = static_cast<const LV2UI_Touch*> (featureData (features, LV2_UI__touch));
    ui->resize = static_cast<const LV2UI_Resize*> (featureData (features, LV2_UI__resize));
    // Set before readOptions, which needs the map to recognise the option keys and does nothing
    // without it.
    ui->map = findUridMap (features);
    ui->readOptions (static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options)));

    // The host's scale wins; without one (jalv, for one) the desktop's, as
    // the app opens at it.
    if (! ui->hostScale.has_value())
        ui->hostPixel = gdkScaleInForce().value_or (1.0);
    ui->frame = EditorFrame::create (*ui->model, ui->hostScale.value_or (desktopScaleBeyondFramework()));
    if (ui->frame == nullptr)
        return nullptr;

    *widget = ui->frame->embedIn (parent, ui->hostPixel);
    // Returning here destroys the half-built UI, frame included, so the host is left with nothing
    // to clean up.
    if (*widget == nullptr)
        return nullptr;
    ui->tellHostTheSize();
    return ui;
}

Lv2Ui::Lv2Ui (LV2UI_Write_Function writeIn, LV2UI_Controller controllerIn)
    : framework (std::make_unique<juce::ScopedJuceInitialiser_GUI>()), write (writeIn), controller (controllerIn)
{
    // The host calls its UI on its main thread: that thread runs the
    // framework's messages from here on.
    kr9loop::adoptMessageThread();
    model = std::make_unique<Kr9Processor>();
    for (uint32_t control = 0; control < numPedalControls; ++control)
    {
        parameters[control] = model->parameters.getParameter (pedalParameterIds[control]);
        parameters[control]->addListener (this);
    }
}

Lv2Ui::~Lv2Ui()
{
    // The frame goes first because it was built on the model, and the listeners come off while the
    // model's parameters still exist.
    frame = nullptr;
    for (auto* parameter : parameters)
        if (parameter != nullptr)
            parameter->removeListener (this);
    model = nullptr;
    // Runs whatever the teardown left queued while the framework is still there to dispatch it.
    kr9loop::dispatchPendingMessages();
    framework = nullptr;
}

void Lv2Ui::readOptions (const LV2_Options_Option* options)
{
    if (options == nullptr || map == nullptr)
        return;

    const auto scaleKey = map->map (map->handle, LV2_UI__scaleFactor);
    const auto floatType = map->map (map->handle, LV2_ATOM__Float);
    // The list ends at an entry with both a zero key and a null value.
    for (auto* option = options; option->key != 0 || option->value != nullptr; ++option)
        if (option->key == scaleKey && option->type == floatType && option->size == sizeof (float) && option->value != nullptr)
        {
            const auto value = (double) *static_cast<const float*> (option->value);
            // A value outside these bounds leaves hostScale as it was: 2.0 is taken, 0.1 or an
            // infinity is passed over.
            if (std::isfinite (value) && value >= 0.25 && value <= 8.0)
                hostScale = value;
        }
}

uint32_t Lv2Ui::setOptions (const LV2_Options_Option* options)
{
    readOptions (options);
    if (frame != nullptr && hostScale.has_value() && frame->setScale (*hostScale))
    {
        // With a scale from the host, sizes are reported undivided, as they are when create finds
        // one in the options.
        hostPixel = 1.0;
        tellHostTheSize();
    }
    return LV2_OPTIONS_SUCCESS;
}

void Lv2Ui::tellHostTheSize()
{
    // Converts the frame's pixels to the host's: a width of 600 with hostPixel at 2 is reported as
    // 300.
    if (resize != nullptr && resize->ui_resize != nullptr)
        resize->ui_resize (resize->handle, (int) std::lround (frame->width() / hostPixel), (int) std::lround (frame->height() / hostPixel));
}

void Lv2Ui::portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    // Format 0 is a plain float. The host's own bypass (port 4) and the audio ports have no knob
    // here, so their events are dropped.
    if (port >= numPedalControls || format != 0 || size != sizeof (float) || buffer == nullptr)
        return;

    auto& parameter = *parameters[port];
    const auto plain = PedalControls::legalValue (parameter, *static_cast<const float*> (buffer));
    if (! plain.has_value())
        return;

    // The knob follows; the host already knows the value.
    const juce::ScopedValueSetter<bool> fromHost (settingFromHost, true);
    // Calls the listeners before it returns, so parameterValueChanged runs while settingFromHost
    // is still true and writes nothing back.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (*plain));
}

int Lv2Ui::idle()
{
    kr9loop::dispatchPendingMessages();
    // Zero tells the host that the UI is still open and wants further idle calls.
    return 0;
}

// Finds the port number for the framework's parameter index by searching, so the model may order
// its parameters differently from the ports; -1 for a parameter that has no port.
int Lv2Ui::controlOf (int parameterIndex) const
{
    for (uint32_t control = 0; control < numPedalControls; ++control)
        if (parameters[control]->getParameterIndex() == parameterIndex)
            return (int) control;
    return -1;
}

void Lv2Ui::parameterValueChanged (int parameterIndex, float newValue)
{
    const auto control = controlOf (parameterIndex);
    if (settingFromHost || control < 0)
        return;

    // A move outside a gesture (the footswitch's stomp) is a gesture of its
    // own for the host, so it records it as one automation and undo step.
    const auto port = (uint32_t) control;
    // For a stomp on port 3 the host sees touch, write, release; during a knob drag inGesture is
    // set, so just the write goes out between the gesture's own touch and release.
    const bool alone = ! inGesture[(size_t) control] && touch != nullptr && touch->touch != nullptr;
    if (alone)
        touch->touch (touch->handle, port, true);
    // Listeners get the normalised 0 to 1 value, while the port carries the plain one.
    const float plain = parameters[(size_t) control]->convertFrom0to1 (newValue);
    write (controller, port, sizeof (float), 0, &plain);
    if (alone)
        touch->touch (touch->handle, port, false);
}

void Lv2Ui::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    const auto control = controlOf (parameterIndex);
    if (settingFromHost || control < 0)
        return;
    // Noted even when the host offers no touch feature; parameterValueChanged reads it to avoid
    // nesting a second touch inside this one.
    inGesture[(size_t) control] = gestureIsStarting;
    if (touch != nullptr && touch->touch != nullptr)
        touch->touch (touch->handle, (uint32_t) control, gestureIsStarting);
}

namespace
{
Lv2Ui& ui (LV2UI_Handle handle) { return *static_cast<Lv2Ui*> (handle); }

const LV2UI_Idle_Interface idleInterface { [] (LV2UI_Handle handle) { return ui (handle).idle(); } };

// Reading options back is answered with an error; setting them goes to setOptions.
const LV2_Options_Interface optionsInterface {
    [] (LV2_Handle, LV2_Options_Option*) -> uint32_t { return LV2_OPTIONS_ERR_UNKNOWN; },
    [] (LV2_Handle handle, const LV2_Options_Option* options) { return ui (handle).setOptions (options); },
};

const LV2UI_Descriptor descriptor {
    KR9_LV2_UI_URI,
    [] (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write, LV2UI_Controller controller,
        LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle
    {
        // An exception must not cross into the host through this C interface, so a failed
        // construction becomes a null handle.
        try
        {
            // Ownership passes to the host with the handle and ends in the cleanup function below,
            // which deletes it.
            return Lv2Ui::create (write, controller, widget, features).release();
        }
        catch (...)
        {
            return nullptr;
        }
    },
    [] (LV2UI_Handle handle) { delete &ui (handle); },
    [] (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    { ui (handle).portEvent (port, size, format, buffer); },
    [] (const char* uri) -> const void*
    {
        if (uri != nullptr && std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idleInterface;
        if (uri != nullptr && std::strcmp (uri, LV2_OPTIONS__interface) == 0)
            return &optionsInterface;
        return nullptr;
    },
};
} // namespace

const LV2UI_Descriptor& uiDescriptor() { return descriptor; }
} // namespace kr9lv2
