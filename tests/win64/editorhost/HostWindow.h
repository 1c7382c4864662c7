#pragma once

#include "HostedEditor.h"

// The host's window: a plain Win32 top-level window with the editor inside
// it, a message loop, and a timer for the editor's idle work. It obeys the
// lines on its standard input, one command a line: "hide", "show",
// "scale N" (the window then fits the editor's new size), "destroy" (the
// editor) and "quit" (or the input's end), reporting each as
// "done <command>" once done. Returns once the window is gone: 0, or 1 when
// it could not be made or the editor not opened in it.
int runHostWindow (HostedEditor& editor, const wchar_t* title);
