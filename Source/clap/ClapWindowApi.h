#pragma once

#include <clap/ext/gui.h>

// The windows a host gives the editor to embed in, as the platform has them
// (X11 windows, or Win32 ones): one implementation per platform, chosen by
// the build.
namespace kr9clap
{
// The CLAP window API the editor embeds in.
const char* nativeWindowApi();

// The native handle of a window of that API, or nullptr when it has none.
void* nativeParent (const clap_window_t& window);
} // namespace kr9clap
