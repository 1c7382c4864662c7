/*
 * Names X11 as the window API and casts the window's number to a pointer-sized handle.
 */
#include "ClapWindowApi.h"

namespace kr9clap
{
const char* nativeWindowApi() { return CLAP_WINDOW_API_X11; }

void* nativeParent (const clap_window_t& window) { return reinterpret_cast<void*> (window.x11); }
} // namespace kr9clap
