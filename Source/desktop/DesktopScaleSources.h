#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The scale a Linux desktop asks its apps to draw at, from where desktops
// say it. The framework takes its display scale only from XSETTINGS'
// Gdk/WindowScalingFactor (GNOME's integer window scale), and only when a
// window manager publishes _NET_WORKAREA; it reads neither the DPI that
// desktops set for fonts (XSETTINGS Xft/DPI, the Xft.dpi resource) nor
// GDK_SCALE. The app reads those itself, in this order:
//   GDK_SCALE           an integer, the user's override for one run
//   XSETTINGS Xft/DPI   dots per inch times 1024, from the settings daemon
//   Xft.dpi             from the display's resources (xrdb)
// A DPI of 96 is a scale of 1.
struct DesktopScaleSources
{
    std::optional<int> gdkScale;
    std::optional<int> xsettingsDpiTimes1024;
    std::optional<double> resourceDpi;
};

// The scale the sources ask for, or nothing when none gives a usable value.
// Scales below 1 are not honoured (the face's text would be too small to
// read) and above 4 are taken as a typing mistake.
std::optional<double> desktopScale (const DesktopScaleSources& sources);

// Reads one integer setting (such as "Xft/DPI") out of the bytes an XSETTINGS
// manager publishes on its window (the _XSETTINGS_SETTINGS property), in
// either byte order. Nothing when the setting is absent, not an integer, or
// the bytes are cut short or malformed.
std::optional<std::int32_t> xsettingsInteger (const std::uint8_t* bytes, std::size_t size, std::string_view name);

// The resource database text of a display (RESOURCE_MANAGER, as xrdb loads
// it): the value of "Xft.dpi", if given as a number.
std::optional<double> xftDpiResource (std::string_view resources);
