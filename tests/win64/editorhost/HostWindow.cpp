/*
 * Runs a Win32 window round one editor and lets another process steer it with lines of text.
 * runHostWindow() makes the window, opens the editor in it, then starts the idle timer and the
 * input reader before it enters the message loop. The reader thread only posts lines to the
 * window, so obey() and the editor calls it makes stay on the loop's thread. The window procedure
 * finds the HostState, a local of runHostWindow(), through the window's user data.
 */
#include "HostWindow.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

namespace
{
// Messages from WM_APP up are left to applications, so this one cannot be taken for a system
// message. Its lParam carries a heap-allocated std::string that the receiver must delete.
constexpr UINT commandMessage = WM_APP + 1;
constexpr UINT_PTR idleTimer = 1;
constexpr UINT idleIntervalMs = 10;
// The host's window clips its children, as a host's does round the plug-in's
// window it holds.
constexpr DWORD windowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

struct HostState
{
    HostedEditor* editor = nullptr;
    // True from a successful open() until "destroy" or "quit", so that quitting after "destroy"
    // does not destroy the editor twice.
    bool editorOpen = false;
};

// Atomic because report() may run on any thread. Nothing resets it: one error marks the whole run.
std::atomic<bool> errorReported { false };

// The window's inside fits the editor, as a host sizes it from get_size.
void fitWindowToEditor (HWND window, HostedEditor::Size size)
{
    // AdjustWindowRectEx grows the rectangle outwards, so left and top can turn negative and the
    // size must be taken as a difference. With 8-pixel side borders, a width of 800 becomes -8 to
    // 808, which is 816.
    RECT outer { 0, 0, size.width, size.height };
    AdjustWindowRectEx (&outer, windowStyle, FALSE, 0);
    SetWindowPos (window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOZORDER | SWP_NOMOVE);
}

void obey (HWND window, HostState& state, const std::string& command)
{
    auto& editor = *state.editor;
    if (command == "show")
    {
        if (! editor.show())
            report ("error: the editor refused to show");
    }
    else if (command == "hide")
    {
        if (! editor.hide())
            report ("error: the editor refused to hide");
    }
    else if (command.rfind ("scale ", 0) == 0)
    {
        // "scale " is six characters long, so "scale 1.5" is parsed from "1.5". Text that is not a
        // number gives 0.
        const auto size = editor.rescale (std::strtod (command.c_str() + 6, nullptr));
        if (! size.has_value())
        {
            report ("error: the editor refused " + command);
            return;
        }
        fitWindowToEditor (window, *size);
    }
    else if (command == "destroy")
    {
        editor.destroyEditor();
        state.editorOpen = false;
    }
    else if (command == "quit")
    {
        if (state.editorOpen)
            editor.destroyEditor();
        state.editorOpen = false;
        // Reported here rather than at the end, so the line is out before the window starts to go.
        report ("done quit");
        DestroyWindow (window);
        return;
    }
    else
    {
        report ("error: unknown command '" + command + "'");
        return;
    }
    report ("done " + command);
}

LRESULT CALLBACK hostWindowProcedure (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for the messages CreateWindowExW sends before runHostWindow() has stored the state.
    auto* state = reinterpret_cast<HostState*> (GetWindowLongPtrW (window, GWLP_USERDATA));
    switch (message)
    {
        case WM_TIMER:
            if (state != nullptr && wParam == idleTimer)
                state->editor->idle();
            return 0;
        case commandMessage:
        {
            // Takes ownership before the null check, so the string is freed even when the command
            // is not obeyed.
            const std::unique_ptr<std::string> command (reinterpret_cast<std::string*> (lParam));
            if (state != nullptr)
                obey (window, *state, *command);
            return 0;
        }
        case WM_DESTROY:
            KillTimer (window, idleTimer);
            PostQuitMessage (0);
            return 0;
        default:
            return DefWindowProcW (window, message, wParam, lParam);
    }
}

// Reads the commands on a thread of its own and hands each to the window's
// thread, where everything the host does with the plug-in happens.
void readCommands (HWND window)
{
    // Detached because getline() may still be waiting for input when the window closes, and a join
    // would then hang.
    std::thread ([window] {
        std::string line;
        while (std::getline (std::cin, line))
        {
            // Input with "\r\n" endings can leave the '\r' behind, and "hide\r" would match no
            // command.
            if (! line.empty() && line.back() == '\r')
                line.pop_back();
            auto command = std::make_unique<std::string> (line);
            // Ownership passes to the window procedure only if the post succeeded; otherwise the
            // string is freed here.
            if (PostMessageW (window, commandMessage, 0, reinterpret_cast<LPARAM> (command.get())))
                command.release();
        }
        auto quit = std::make_unique<std::string> ("quit");
        if (PostMessageW (window, commandMessage, 0, reinterpret_cast<LPARAM> (quit.get())))
            quit.release();
    }).detach();
}
} // namespace

bool anyErrorReported()
{
    return errorReported;
}

void report (const std::string& line)
{
    if (line.rfind ("error", 0) == 0)
        errorReported = true;
    std::fputs ((line + "\n").c_str(), stdout);
    // Output to a pipe is buffered, so without the flush the reader could wait for a line already
    // written.
    std::fflush (stdout);
}

int runHostWindow (HostedEditor& editor, const wchar_t* title)
{
    const auto instance = GetModuleHandleW (nullptr);
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = hostWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW (nullptr, (LPCWSTR) IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH) GetStockObject (WHITE_BRUSH);
    windowClass.lpszClassName = L"Kr9TestHostWindow";
    if (RegisterClassExW (&windowClass) == 0)
    {
        report ("error: RegisterClassEx failed");
        return 1;
    }

    const HWND window = CreateWindowExW (0, windowClass.lpszClassName, title, windowStyle, 0, 0, 400, 300, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
    {
        report ("error: CreateWindowEx failed");
        return 1;
    }

    HostState state;
    state.editor = &editor;
    // Must come before the timer and the reader start: the window procedure drops ticks and
    // commands while this is null.
    SetWindowLongPtrW (window, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (&state));

    const auto size = editor.open (window);
    if (! size.has_value())
    {
        DestroyWindow (window);
        return 1;
    }
    state.editorOpen = true;

    fitWindowToEditor (window, *size);
    ShowWindow (window, SW_SHOWNORMAL);
    UpdateWindow (window);
    SetTimer (window, idleTimer, idleIntervalMs, nullptr);
    report ("shown " + std::to_string (size->width) + "x" + std::to_string (size->height));
    readCommands (window);

    MSG message;
    // GetMessageW gives 0 for the quit message and -1 on failure; both end the loop.
    while (GetMessageW (&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
    return 0;
}
