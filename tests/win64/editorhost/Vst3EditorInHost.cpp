/*
 * Shows a VST3 plug-in's editor as a JUCE component inside a Win32 window. load() opens the bundle
 * and the constructor listens to every parameter; open() then creates the editor and attaches it
 * to the parent. show() and hide() switch the component's visibility and fail once the editor is
 * gone. Parameter changes come back through the listener and go out as report lines.
 */
#include "Vst3EditorInHost.h"

#include <cstdio>

std::unique_ptr<Vst3EditorInHost> Vst3EditorInHost::load (const std::string& bundlePath)
{
    juce::String error;
    auto loaded = kr9host::loadBundle (juce::File (juce::String::fromUTF8 (bundlePath.c_str())), 48000.0, 512, error);
    if (loaded == nullptr)
    {
        report ("error: " + error.toStdString());
        return nullptr;
    }
    return std::unique_ptr<Vst3EditorInHost> (new Vst3EditorInHost (std::move (loaded)));
}

Vst3EditorInHost::Vst3EditorInHost (std::unique_ptr<kr9host::LoadedPlugin> loadedIn) : loaded (std::move (loadedIn))
{
    for (auto* parameter : loaded->instance->getParameters())
        parameter->addListener (this);
}

Vst3EditorInHost::~Vst3EditorInHost()
{
    // The editor must go while its plug-in instance still exists, and the listeners must be
    // removed because the parameters hold pointers to this object.
    destroyEditor();
    for (auto* parameter : loaded->instance->getParameters())
        parameter->removeListener (this);
}

std::optional<HostedEditor::Size> Vst3EditorInHost::open (HWND parent)
{
    editor.reset (loaded->instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        report ("error: the plug-in made no editor");
        return std::nullopt;
    }
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    // Given a native parent, JUCE makes the component's window a child of it, so the position set
    // above counts from the parent's inside corner.
    editor->addToDesktop (0, parent);
    return Size { editor->getWidth(), editor->getHeight() };
}

bool Vst3EditorInHost::show()
{
    if (editor == nullptr)
        return false;
    editor->setVisible (true);
    return true;
}

bool Vst3EditorInHost::hide()
{
    if (editor == nullptr)
        return false;
    editor->setVisible (false);
    return true;
}

void Vst3EditorInHost::destroyEditor()
{
    // The hosted editor detaches the plug-in's view as it goes.
    editor = nullptr;
}

void Vst3EditorInHost::parameterValueChanged (int index, float newValue)
{
    char value[32];
    std::snprintf (value, sizeof value, "%g", (double) newValue);
    const auto* parameter = loaded->instance->getParameters()[index];
    report ("param " + parameter->getName (64).toStdString() + " " + value);
}
