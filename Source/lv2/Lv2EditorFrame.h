#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kr9lv2
{
// The pedal's editor inside a host's X11 window, at the host's scale. The
// editor sits in a plain component of its scaled size, so the face is drawn
// at device resolution (a desktop component's own transform would not scale
// its window). Message thread only.
class EditorFrame
{
public:
    // Nothing when the processor gives no editor.
    static std::unique_ptr<EditorFrame> create (juce::AudioProcessor& processor, double scale);
    ~EditorFrame();

    // Puts the frame into the X11 window `parent` and returns its own window.
    // `hostPixel`: how many of the face's pixels make one of the host's in
    // the sizes it counts (2 for a GTK host under GDK_SCALE=2, through suil).
    void* embedIn (void* parent, double hostPixel = 1.0);

    // Takes scales from a quarter to eight; false for anything else.
    bool setScale (double scale);

    // The face's size, whatever size a host has made the window for now.
    int width() const { return frame.keptWidth; }
    int height() const { return frame.keptHeight; }

private:
    explicit EditorFrame (juce::AudioProcessorEditor* editor);
    void fitToEditor();

    // Takes the editor's size back, after the event that changed it, from a
    // host that resizes it otherwise.
    struct Frame : juce::Component
    {
        bool keepsSize = false;
        int keptWidth = 0, keptHeight = 0;
        void resized() override;
        void takeSizeBackSoon();
    };
    Frame frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace kr9lv2
