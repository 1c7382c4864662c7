/*
 * Puts a button on the window that opens a menu of the factory presets and two file actions, and
 * shows the last loaded or saved preset in the window's title. A choice goes from the menu's
 * callback either to a factory load or to a file chooser with a callback of its own, and each
 * success ends in loaded(). That takes a snapshot of the four parameters and starts a timer, which
 * drops the name at the first tick where they differ. The processor is fetched again at each use,
 * so none is held while a menu or chooser is open.
 */
#include "AppPresetMenu.h"

#include "FactoryPresets.h"
#include "PresetFileActions.h"

namespace
{
// Factory presets are numbered from 1, so these two ids stay distinct only while there are fewer
// than 1000 of them.
constexpr int openItem = 1000, saveItem = 1001;
// The order fixes the slots of currentValues(), whose array has exactly four.
const char* const parameterIds[] { "decay", "tone", "level", "bypass" };
} // namespace

AppPresetMenu::AppPresetMenu (juce::DocumentWindow& owner, std::function<Kr9Processor*()> processor)
    : window (owner), processorOf (std::move (processor)), plainTitle (owner.getName())
{
    // The menu opens on the press, not on the release.
    button.setTriggeredOnMouseDown (true);
    button.onClick = [this] { showMenu(); };
    // JUCE's resizable windows redeclare this call to steer children into the content component;
    // the qualified form puts the button on the window itself.
    window.Component::addAndMakeVisible (button);
}

AppPresetMenu::~AppPresetMenu()
{
    // The window is held by reference, so it must still exist here.
    window.Component::removeChildComponent (&button);
}

void AppPresetMenu::place (int left, int titleBarHeight)
{
    button.setBounds (left, 6, 64, titleBarHeight - 8);
}

void AppPresetMenu::showMenu()
{
    juce::PopupMenu menu;
    int item = 1;
    // Ids start at 1 because JUCE reports 0 for a menu closed without a choice.
    for (const auto& preset : kr9::factoryPresets)
        menu.addItem (item++, preset.name, true, loadedName == preset.name);
    menu.addSeparator();
    menu.addItem (openItem, "Open Preset File...");
    menu.addItem (saveItem, "Save Preset File...");

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (button),
                        [safe = juce::Component::SafePointer<juce::TextButton> (&button), this] (int chosen)
                        {
                            // The button is a member, so a null pointer here means this object is
                            // gone too; it has to be tested before processorOf is touched.
                            auto* processor = safe != nullptr ? processorOf() : nullptr;
                            if (processor == nullptr || chosen == 0)
                                return;
                            if (chosen == openItem || chosen == saveItem)
                                return chooseFile (chosen == saveItem);
                            // Undoes the numbering from 1: id 3 is factoryPresets[2].
                            const auto& preset = kr9::factoryPresets[(size_t) chosen - 1];
                            kr9app::loadFactoryPreset (processor->parameters, preset);
                            loaded (preset.name);
                        });
}

void AppPresetMenu::chooseFile (bool save)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets/Quelmar Pedals/KR-9 Reverb");
    // The chooser is a member because it must outlive this call: launchAsync returns at once.
    chooser = std::make_unique<juce::FileChooser> (save ? "Save Preset File" : "Open Preset File",
                                                   folder.isDirectory() ? folder : juce::File(), "*.vstpreset");
    const auto flags = juce::FileBrowserComponent::canSelectFiles
                     | (save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                             : juce::FileBrowserComponent::openMode);

    chooser->launchAsync (flags, [this, save] (const juce::FileChooser& chosen)
    {
        auto file = chosen.getResult();
        auto* processor = processorOf();
        // A cancelled chooser gives an empty File and ends here without a message.
        if (file == juce::File() || processor == nullptr)
            return;

        juce::String problem;
        if (save)
        {
            file = file.withFileExtension (".vstpreset");
            problem = kr9app::savePresetFile (*processor, file);
            if (problem.isEmpty())
                loaded (file.getFileNameWithoutExtension());
        }
        else
        {
            const auto opened = kr9app::openPresetFile (processor->parameters, file);
            problem = opened.problem;
            if (opened.ok)
                loaded (opened.name);
        }

        if (problem.isNotEmpty())
            juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                              .withIconType (juce::MessageBoxIconType::WarningIcon)
                                              .withTitle (save ? "Preset not saved" : "Preset not opened")
                                              .withMessage (problem)
                                              .withButton ("OK"),
                                          nullptr);
    });
}

void AppPresetMenu::loaded (const juce::String& name)
{
    // Call this only once the parameters hold the preset, since the snapshot taken here is what
    // later ticks compare with.
    loadedName = name;
    valuesWhenLoaded = currentValues();
    showTitle();
    startTimer (100);
}

std::array<float, 4> AppPresetMenu::currentValues() const
{
    // A slot stays 0 when there is no processor or no such parameter.
    std::array<float, 4> values {};
    if (auto* processor = processorOf())
        for (size_t i = 0; i < values.size(); ++i)
            if (auto* value = processor->parameters.getRawParameterValue (parameterIds[i]))
                values[i] = value->load();
    return values;
}

// Any control moved since the load (by hand, a MIDI controller, or the
// pedal's reset): the setting is no longer the preset.
void AppPresetMenu::timerCallback()
{
    // Exact comparison works because an untouched parameter reads back the same float. A knob
    // moved and returned between two ticks goes unnoticed.
    if (currentValues() == valuesWhenLoaded)
        return;
    loadedName.clear();
    stopTimer();
    showTitle();
}

void AppPresetMenu::showTitle()
{
    // Built from the plain title each time, so names replace one another and do not pile up.
    window.setName (loadedName.isEmpty() ? plainTitle : plainTitle + " - " + loadedName);
}
