// The standalone application: the framework's standalone window around the
// pedal, its settings kept in KR-9 Reverb.settings (audio device, rate,
// buffer size, input mute, the pedal's own state, window position), in the
// folder the platform keeps such files in (AppPlatform.h).

#include "AppPlatform.h"

#include "FrameworkDesktopScale.h"
#include "Kr9StandaloneWindow.h"
#include "QuitSignals.h"
#include "RepaintPump.h"

#include <iostream>
#include <optional>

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
        options.folderName = appplatform::settingsFolder();
        settings.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        // Answered on the terminal, with no window, no audio device and no
        // display needed: how a user or a package check asks what this is.
        if (const auto exitCode = answerCommandLine (commandLine))
        {
            setApplicationReturnValue (*exitCode);
            quit();
            return;
        }

        // Before the window, whose audio set-up may take a moment: a signal in
        // that time waits in the pipe until the message loop runs.
        quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

        // The window opens at the desktop's scale, drawn at its pixels: where
        // the framework's own display scale falls short of it, what it lacks
        // is added, before the first window opens.
        if (const auto beyond = desktopScaleBeyondFramework(); beyond > 1.0)
            juce::Desktop::getInstance().setGlobalScaleFactor ((float) beyond);

        repaintPump = std::make_unique<RepaintPump>();
        window = std::make_unique<Kr9StandaloneWindow> (getApplicationName(), settings.getUserSettings());
        window->setVisible (true);
    }

    void shutdown() override
    {
        window = nullptr; // saves the audio set-up and the window position
        settings.saveIfNeeded();
        repaintPump = nullptr;
        quitSignals = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        quitOnceDialogsAreClosed();
    }

private:
    // The exit code when the command line asks something of the terminal (or
    // is wrong), nothing when the app is to open its window.
    static std::optional<int> answerCommandLine (const juce::String& commandLine)
    {
        const auto arguments = juce::StringArray::fromTokens (commandLine, true);

        if (arguments.isEmpty())
            return {};

        const auto& first = arguments[0];

        if (first == "--help" || first == "-h")
        {
            std::cout << appplatform::helpText() << std::flush;
            return 0;
        }

        if (first == "--version")
        {
            std::cout << JucePlugin_Name " " JucePlugin_VersionString "\n" << std::flush;
            return 0;
        }

        std::cerr << appplatform::commandName() << ": unknown argument '" << first << "' (see " << appplatform::commandName() << " --help)\n" << std::flush;
        return 2;
    }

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
    std::unique_ptr<RepaintPump> repaintPump;
    std::unique_ptr<Kr9StandaloneWindow> window;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new Kr9StandaloneApp();
}
