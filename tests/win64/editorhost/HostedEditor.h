#pragma once

#include <windows.h>

#include <optional>
#include <string>

// One plug-in's editor as the Win32 host shows it in its window. Every call
// comes on the host's main thread, the one that runs its message loop.
class HostedEditor
{
public:
    struct Size
    {
        int width = 0, height = 0;
    };

    virtual ~HostedEditor() = default;

    // Creates the editor in the host's window and shows it: its size, or
    // nothing when the plug-in refused (said on the report).
    virtual std::optional<Size> open (HWND parent) = 0;
    virtual bool show() = 0;
    virtual bool hide() = 0;
    // The scale changed while shown, as when the window moves to a monitor
    // of another scale: the editor's new size, or nothing when it has no
    // such call or refused.
    virtual std::optional<Size> rescale (double scale) = 0;
    // Destroys the editor; the plug-in stays.
    virtual void destroyEditor() = 0;
    // The host's regular share of work, about every 10 ms.
    virtual void idle() = 0;
};

// A line for the test that watches the host, on the host's standard output;
// any thread.
void report (const std::string& line);

// Whether any line reported so far began with "error".
bool anyErrorReported();
