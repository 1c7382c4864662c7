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
// Runs the host's window round the editor, then lets the plug-in go as the
// host quits; 0 when nothing went wrong on the way.
template <typename Editor>
int host (std::unique_ptr<Editor> editor, const wchar_t* title)
{
    if (editor == nullptr)
        return 1;
    const int status = runHostWindow (*editor, title);
    editor = nullptr;
    return status == 0 && ! anyErrorReported() ? 0 : 1;
}

int hostVst3 (const char* path)
{
    // The host's own framework, whose messages the host window's loop
    // dispatches with the rest of the thread's.
    const juce::ScopedJuceInitialiser_GUI framework;
    return host (Vst3EditorInHost::load (path), L"KR-9 Reverb in a Win32 host (VST3)");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 4 && std::strcmp (argv[1], "clap") == 0)
        return host (ClapEditorInHost::load (argv[2], std::strtod (argv[3], nullptr)), L"KR-9 Reverb in a Win32 host (CLAP)");
    if (argc == 3 && std::strcmp (argv[1], "vst3") == 0)
        return hostVst3 (argv[2]);
    report ("error: usage: kr9_win32_editor_host clap PATH SCALE | vst3 PATH");
    return 2;
}
