/*
 * Sets the scale the desktop asks for against the one the framework already draws at.
 */
#include "DesktopScale.h"

#include <cmath>

std::optional<double> desktopScaleBeyond (double frameworkScale)
{
    const auto wanted = desktopScale (readDesktopScaleSources());
    if (! std::isfinite (frameworkScale) || frameworkScale <= 0.0)
        frameworkScale = 1.0;
    // The 1% margin ignores rounding differences: 1.5 wanted over 1.0 returns 1.5, while 2.0 over
    // 2.0 returns nothing.
    if (! wanted.has_value() || *wanted <= frameworkScale * 1.01)
        return std::nullopt;
    return *wanted / frameworkScale;
}

std::optional<double> gdkScaleInForce()
{
    const auto sources = readDesktopScaleSources();
    if (! sources.gdkScale.has_value())
        return std::nullopt;
    return desktopScale (sources);
}
