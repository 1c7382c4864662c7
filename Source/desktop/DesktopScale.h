#pragma once

#include "DesktopScaleSources.h"

#include <optional>

// Reads the sources from the environment and the X display ($DISPLAY),
// opening libX11 at run time as the framework opens it; Windows has none.
// Plain C++: the app and the plug-ins' editors read the same desktop.
DesktopScaleSources readDesktopScaleSources();

// The scale to draw at on top of the framework's own display scale (which
// it takes from GNOME's window scale alone): what the desktop asks for
// beyond it, or nothing when the framework's scale is the desktop's already
// or the desktop asks for nothing usable.
std::optional<double> desktopScaleBeyond (double frameworkScale);

// GDK_SCALE's scale when it is the source the desktop's scale comes from:
// GTK programs then count window sizes in pixels that many times larger.
std::optional<double> gdkScaleInForce();
