// Windows gives each program its displays' scale through their DPI, which
// the framework reads itself, monitor by monitor: there is no desktop
// setting beyond it to read.
#include "DesktopScale.h"

DesktopScaleSources readDesktopScaleSources()
{
    return {};
}
