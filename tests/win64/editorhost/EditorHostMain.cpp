// A small Win32 host for the pedal's editors, run under Wine by the window
// test (tests/standalone/PluginEditorsUnderWineTests.cpp), which looks at
// its window on the X server:
//   kr9_win32_editor_host clap PATH.clap SCALE
//   kr9_win32_editor_host vst3 PATH.vst3
// It opens the plug-in's editor in a plain top-level window titled
// "KR-9 Reverb in a Win32 host (CLAP)" or "(VST3)", reports on its standard
// output what the plug-in said and did, and takes commands from its standard
// input (HostWindow.h).

#include "ClapEditorInHost.h"
#include "HostWindow.h"
#include "Vst3EditorInHost.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>

namespace
{
int hostClap (const char* path, double scale)
{
    auto editor = ClapEditorInHost::load (path, scale);
    return editor != nullptr ? runHostWindow (*editor, L"KR-9 Reverb in a Win32 host (CLAP)") : 1;
}

int hostVst3 (const char* path)
{
    // The host's own framework, whose messages the host window's loop
    // dispatches with the rest of the thread's.
    const juce::ScopedJuceInitialiser_GUI framework;
    auto editor = Vst3EditorInHost::load (path);
    return editor != nullptr ? runHostWindow (*editor, L"KR-9 Reverb in a Win32 host (VST3)") : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 4 && std::strcmp (argv[1], "clap") == 0)
        return hostClap (argv[2], std::strtod (argv[3], nullptr));
    if (argc == 3 && std::strcmp (argv[1], "vst3") == 0)
        return hostVst3 (argv[2]);
    report ("error: usage: kr9_win32_editor_host clap PATH SCALE | vst3 PATH");
    return 2;
}
