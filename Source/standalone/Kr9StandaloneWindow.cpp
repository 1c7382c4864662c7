/*
 * Builds on the framework's window with a notice strip, a presets button and MIDI learning, which
 * work on the processor and device manager reached through the base class. Device changes and a
 * half-second timer both lead to updateNotice, which resizes the window around unchanged content.
 * The timer also gives the learn menu to the current editor, as that can be replaced while the
 * window lives.
 */
#include "Kr9StandaloneWindow.h"

#include "midi/MidiLearnMenu.h"

Kr9StandaloneWindow::Kr9StandaloneWindow (const juce::String& title, juce::PropertySet* settings)
    : StandaloneFilterWindow (title,
                              juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                              settings,
                              false)
{
    notice.onSettingsClicked = [this] { pluginHolder->showAudioSettingsDialog(); };
    // A child of the window itself, beside the content, like the options button.
    Component::addChildComponent (notice);
    getDeviceManager().addChangeListener (this);
    midiControl = std::make_unique<PedalMidiControl> ([this] { return pluginHolder->processor.get(); }, getDeviceManager(), settings);
    presetMenu = std::make_unique<AppPresetMenu> (*this, [this] { return dynamic_cast<Kr9Processor*> (pluginHolder->processor.get()); });
    offerMidiLearnOnTheFace();
    updateNotice();
    startTimer (500);
}

Kr9StandaloneWindow::~Kr9StandaloneWindow()
{
    // A menu still open would be answered into the MIDI control going now.
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu callback captures this window, so a face that still exists has to let go of it
    // first.
    if (faceWithMenu != nullptr)
        faceWithMenu->setControlMenu (nullptr);
    // Its destructor deregisters from the device manager, which the base class still keeps alive
    // at this point.
    midiControl = nullptr;
    presetMenu = nullptr;
    getDeviceManager().removeChangeListener (this);
}

juce::BorderSize<int> Kr9StandaloneWindow::getContentComponentBorder() KR9_BORDER_QUERY_CONST
{
    auto border = StandaloneFilterWindow::getContentComponentBorder();
    if (notice.isVisible())
        border.setBottom (border.getBottom() + NoAudioDeviceNotice::height);
    return border;
}

void Kr9StandaloneWindow::resized()
{
    StandaloneFilterWindow::resized();
    // Beside the framework's Options button (8 to 68).
    if (presetMenu != nullptr)
        presetMenu->place (72, getTitleBarHeight());
    // The base border is asked for, as the override already counts the strip: with a height of 430
    // and a bottom border of 1 the strip starts at 399, while the override's 31 would put it at
    // 369.
    const auto frame = StandaloneFilterWindow::getContentComponentBorder();
    notice.setBounds (frame.getLeft(),
                      getHeight() - frame.getBottom() - NoAudioDeviceNotice::height,
                      getWidth() - frame.getLeftAndRight(),
                      NoAudioDeviceNotice::height);
}

void Kr9StandaloneWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void Kr9StandaloneWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateNotice();
}

void Kr9StandaloneWindow::timerCallback()
{
    updateNotice();
    offerMidiLearnOnTheFace();
}

void Kr9StandaloneWindow::offerMidiLearnOnTheFace()
{
    auto* processor = pluginHolder->processor.get();
    auto* face = processor != nullptr ? dynamic_cast<Kr9Editor*> (processor->getActiveEditor()) : nullptr;
    // The safe pointer turns null when its face is deleted, so a new face at the same address
    // still gets its menu.
    if (face == nullptr || face == faceWithMenu.getComponent())
        return;

    faceWithMenu = face;
    face->setControlMenu ([this] (const juce::String& parameterId)
    {
        if (const auto control = controlForParameter (parameterId))
            showMidiLearnMenu (*midiControl, *control);
    });
}

void Kr9StandaloneWindow::updateNotice()
{
    auto* device = getDeviceManager().getCurrentAudioDevice();
    const bool noDevice = device == nullptr || ! device->isOpen();
    if (noDevice == notice.isVisible())
        return;

    // Visibility changes first because getContentComponentBorder reads it when the content size is
    // turned into a window size.
    notice.setVisible (noDevice);
    // The window grows or shrinks by the strip; the content keeps its size.
    if (auto* content = getContentComponent())
        setContentComponentSize (content->getWidth(), content->getHeight());
    resized();
}
