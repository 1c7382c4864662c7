#pragma once

#include "HostedEditor.h"

// The host's window: a plain Win32 top-level window with the editor inside
// it, a message loop, and a timer for the editor's idle work. It obeys the
// lines on its standard input, one command a line: "hide", "show",
// "destroy" (the editor) and "quit" (or the input's end), reporting each as
// "done <command>" once done. Returns the program's exit status: 1 when
// any line reported began with "error".
int runHostWindow (HostedEditor& editor, const wchar_t* title);
