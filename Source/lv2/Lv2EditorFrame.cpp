#include "Lv2EditorFrame.h"

#include <cmath>

namespace kr9lv2
{
std::unique_ptr<EditorFrame> EditorFrame::create (juce::AudioProcessor& processor, double scale)
{
    auto* editor = processor.createEditorIfNeeded();
    if (editor == nullptr)
        return nullptr;

    std::unique_ptr<EditorFrame> made (new EditorFrame (editor));
    made->setScale (scale);
    return made;
}

EditorFrame::EditorFrame (juce::AudioProcessorEditor* editorIn) : editor (editorIn)
{
    frame.setOpaque (true);
    frame.addAndMakeVisible (*editor);
    fitToEditor();
}

EditorFrame::~EditorFrame()
{
    if (frame.isOnDesktop())
        frame.removeFromDesktop();
    frame.removeChildComponent (editor.get());
    editor = nullptr; // tells the processor its editor is gone
}

void EditorFrame::Frame::resized()
{
    if (keepsSize && (getWidth() != keptWidth || getHeight() != keptHeight))
        takeSizeBackSoon();
}

void EditorFrame::Frame::takeSizeBackSoon()
{
    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<Frame> (this)]
    {
        if (self != nullptr)
            self->setSize (self->keptWidth, self->keptHeight);
    });
}

void* EditorFrame::embedIn (void* parent, double hostPixel)
{
    if (frame.isOnDesktop())
        frame.removeFromDesktop();
    frame.setVisible (true);

    // A host counting larger pixels takes the window's size, when it embeds
    // it, as the size it wants in its own pixels, and any size hints in them
    // too: the window carries none (a resizable window without a constrainer
    // gets none from the framework), starts at the size in the host's
    // pixels, and takes the editor's size back after the host has resized it.
    const bool hostCountsLargerPixels = hostPixel > 1.0;
    frame.keepsSize = hostCountsLargerPixels;
    if (hostCountsLargerPixels)
        frame.setSize ((int) std::lround (frame.keptWidth / hostPixel), (int) std::lround (frame.keptHeight / hostPixel));
    frame.addToDesktop (hostCountsLargerPixels ? juce::ComponentPeer::windowIsResizable : 0, parent);
    if (hostCountsLargerPixels)
        frame.takeSizeBackSoon();

    auto* peer = frame.getPeer();
    return peer != nullptr ? peer->getNativeHandle() : nullptr;
}

bool EditorFrame::setScale (double scale)
{
    if (! std::isfinite (scale) || scale < 0.25 || scale > 8.0)
        return false;
    editor->setScaleFactor ((float) scale);
    fitToEditor();
    return true;
}

void EditorFrame::fitToEditor()
{
    editor->setTopLeftPosition (0, 0);
    frame.keptWidth = editor->getBoundsInParent().getWidth();
    frame.keptHeight = editor->getBoundsInParent().getHeight();
    frame.setSize (frame.keptWidth, frame.keptHeight);
}
} // namespace kr9lv2
