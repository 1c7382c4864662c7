#pragma once

#include "DesktopScaleSources.h"

// Reads the sources from the environment and the X display ($DISPLAY).
// libX11 is opened at run time, as the framework opens it.
DesktopScaleSources readDesktopScaleSources();

// Makes the app's windows draw at the desktop's scale where the framework's
// own display scale falls short of it. Before the first window opens.
void applyDesktopScale();
