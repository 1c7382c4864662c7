#pragma once

#include <clap/ext/gui.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

// The pedal's editor embedded in a host's window, X11's or Win32's as the
// platform has (ClapWindowApi.h; never floating), at the scale the host
// sets, or where it sets none, at the desktop's (as the app opens). Main
// thread only; survives any order of calls.
class ClapEditorHost
{
public:
    explicit ClapEditorHost (juce::AudioProcessor& processor);
    ~ClapEditorHost();

    static bool supports (const char* api, bool isFloating);

    bool create (const char* api, bool isFloating);
    void destroy();
    bool exists() const noexcept { return editor != nullptr; }

    bool setScale (double scale);
    bool getSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height) const;
    bool setParent (const clap_window_t* window);
    bool show();
    bool hide();

private:
    // The window the host's window holds: the editor at its scale inside a
    // plain component of the scaled size (a desktop component's own
    // transform would not scale its window).
    void fitFrameToEditor();

    juce::AudioProcessor& processor;
    std::unique_ptr<juce::Component> frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::optional<double> hostScale;
    bool hasParent = false;
};
