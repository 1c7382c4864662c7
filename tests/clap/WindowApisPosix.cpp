/*
 * Supplies CLAP's X11 identifier as native and Win32's as foreign.
 */
#include "WindowApis.h"

#include <clap/ext/gui.h>

namespace kr9claptest
{
WindowApis platformWindowApis() { return { CLAP_WINDOW_API_X11, CLAP_WINDOW_API_WIN32 }; }
} // namespace kr9claptest
