#include "ClapEditorHost.h"

#include "ClapWindowApi.h"
#include "FrameworkDesktopScale.h"

#include <cmath>
#include <cstring>

ClapEditorHost::ClapEditorHost (juce::AudioProcessor& processorIn) : processor (processorIn) {}

ClapEditorHost::~ClapEditorHost()
{
    destroy();
}

bool ClapEditorHost::supports (const char* api, bool isFloating)
{
    return api != nullptr && std::strcmp (api, kr9clap::nativeWindowApi()) == 0 && ! isFloating;
}

bool ClapEditorHost::create (const char* api, bool isFloating)
{
    if (! supports (api, isFloating) || editor != nullptr)
        return false;

    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return false;

    frame = std::make_unique<juce::Component>();
    frame->setOpaque (true);
    frame->addAndMakeVisible (*editor);
    // The host's scale wins; a host that sets none (many X11 hosts) gets the
    // desktop's, read as the editor opens.
    editor->setScaleFactor ((float) hostScale.value_or (desktopScaleBeyondFramework()));
    fitFrameToEditor();
    hasParent = false;
    return true;
}

void ClapEditorHost::fitFrameToEditor()
{
    editor->setTopLeftPosition (0, 0);
    frame->setSize (editor->getBoundsInParent().getWidth(), editor->getBoundsInParent().getHeight());
    // All of it again at the new size: what was painted at the old size,
    // clipped at its edge, would otherwise stay (under Wine a column of
    // pixels a level off where the old edge was).
    frame->repaint();
}

// Does nothing without an editor, so the destructor can follow an explicit call.
void ClapEditorHost::destroy()
{
    if (editor == nullptr)
        return;

    if (frame->isOnDesktop())
        frame->removeFromDesktop();
    frame->removeChildComponent (editor.get());
    editor = nullptr; // tells the processor its editor is gone
    frame = nullptr;
    hasParent = false;
}

bool ClapEditorHost::setScale (double newScale)
{
    // X11 hosts give sizes in device pixels; the face is drawn at this scale.
    if (! std::isfinite (newScale) || newScale < 0.25 || newScale > 8.0)
        return false;

    hostScale = newScale;
    if (editor != nullptr)
    {
        editor->setScaleFactor ((float) newScale);
        fitFrameToEditor();
    }
    return true;
}

bool ClapEditorHost::getSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr)
        return false;

    width = (uint32_t) frame->getWidth();
    height = (uint32_t) frame->getHeight();
    return true;
}

bool ClapEditorHost::setSize (uint32_t width, uint32_t height) const
{
    // The face has one size: only that size is accepted.
    uint32_t ownWidth = 0, ownHeight = 0;
    // Without an editor getSize fails first, so a request for 0 by 0 is refused too.
    return getSize (ownWidth, ownHeight) && width == ownWidth && height == ownHeight;
}

bool ClapEditorHost::setParent (const clap_window_t* window)
{
    if (editor == nullptr || window == nullptr || window->api == nullptr
        || std::strcmp (window->api, kr9clap::nativeWindowApi()) != 0 || kr9clap::nativeParent (*window) == nullptr)
        return false;

    if (frame->isOnDesktop())
        frame->removeFromDesktop();

    frame->setVisible (true);
    frame->addToDesktop (0, kr9clap::nativeParent (*window));
    hasParent = true;
    return true;
}

bool ClapEditorHost::show()
{
    if (editor == nullptr || ! hasParent)
        return false;
    frame->setVisible (true);
    return true;
}

bool ClapEditorHost::hide()
{
    if (editor == nullptr)
        return false;
    frame->setVisible (false);
    return true;
}
