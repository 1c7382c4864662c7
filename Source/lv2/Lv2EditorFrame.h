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
    void* embedIn (void* parent);

    // Takes scales from a quarter to eight; false for anything else.
    bool setScale (double scale);

    int width() const { return frame.getWidth(); }
    int height() const { return frame.getHeight(); }

private:
    explicit EditorFrame (juce::AudioProcessorEditor* editor);
    void fitToEditor();

    juce::Component frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace kr9lv2
