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

void* EditorFrame::embedIn (void* parent)
{
    if (frame.isOnDesktop())
        frame.removeFromDesktop();
    frame.setVisible (true);
    frame.addToDesktop (0, parent);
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
    frame.setSize (editor->getBoundsInParent().getWidth(), editor->getBoundsInParent().getHeight());
}
} // namespace kr9lv2
