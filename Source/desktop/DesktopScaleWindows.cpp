#include "DesktopScale.h"

// Windows tells every program its monitors' scale, and the framework draws
// at it already: the desktop asks for nothing beyond it, and there is no
// GTK host counting sizes in larger pixels.
DesktopScaleSources readDesktopScaleSources() { return {}; }

std::optional<double> desktopScaleBeyond (double) { return std::nullopt; }

std::optional<double> gdkScaleInForce() { return std::nullopt; }
