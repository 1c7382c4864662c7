// The standalone application: the framework's standalone window around the
// pedal, its settings kept in ~/.config/KR-9 Reverb.settings (audio device,
// rate, buffer size, input mute, the pedal's own state, window position).

#include "Kr9StandaloneWindow.h"
#include "QuitSignals.h"

namespace
{
class Kr9StandaloneApp : public juce::JUCEApplication
{
public:
    Kr9StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        settings.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // Before the window, whose audio set-up may take a moment: a signal in
        // that time waits in the pipe until the message loop runs.
        quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

        window = std::make_unique<Kr9StandaloneWindow> (getApplicationName(), settings.getUserSettings());
        window->setVisible (true);
    }

    void shutdown() override
    {
        window = nullptr; // saves the audio set-up and the window position
        settings.saveIfNeeded();
        quitSignals = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        quitOnceDialogsAreClosed();
    }

private:
    // An open dialog (the audio settings) refers to the window's audio device,
    // so it is closed, and gone, before the app quits and the window goes.
    void quitOnceDialogsAreClosed()
    {
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (50, [this] { quitOnceDialogsAreClosed(); });
        else
            quit();
    }

    juce::ApplicationProperties settings;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<Kr9StandaloneWindow> window;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new Kr9StandaloneApp();
}
