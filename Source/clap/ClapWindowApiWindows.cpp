/*
 * Names Win32 as the window API and hands on its window handle unchanged.
 */
#include "ClapWindowApi.h"

namespace kr9clap
{
const char* nativeWindowApi() { return CLAP_WINDOW_API_WIN32; }

void* nativeParent (const clap_window_t& window) { return window.win32; }
} // namespace kr9clap
