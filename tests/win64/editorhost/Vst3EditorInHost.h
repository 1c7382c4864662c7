#pragma once

#include "HostedEditor.h"

#include "PluginHost.h"

#include <memory>
#include <string>

// The VST3 plug-in's editor through the framework's VST3 hosting, as a host
// built on the framework shows it: the hosted editor, which attaches the
// plug-in's view to a window of its own (an HWND), placed in the host's
// window. Hiding and showing are the host's (the view has no such calls);
// the plug-in's parameter changes reach the host through its edits and are
// reported as "param <name> <value>".
class Vst3EditorInHost : public HostedEditor,
                         private juce::AudioProcessorParameter::Listener
{
public:
    static std::unique_ptr<Vst3EditorInHost> load (const std::string& bundlePath);
    ~Vst3EditorInHost() override;

    std::optional<Size> open (HWND parent) override;
    bool show() override;
    bool hide() override;
    // The view's scale is the framework's hosting's own affair.
    std::optional<Size> rescale (double) override { return std::nullopt; }
    void destroyEditor() override;
    void idle() override {}

private:
    explicit Vst3EditorInHost (std::unique_ptr<kr9host::LoadedPlugin> loaded);

    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    std::unique_ptr<kr9host::LoadedPlugin> loaded;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
