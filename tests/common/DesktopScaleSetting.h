#pragma once

#include <optional>
#include <string>

// A desktop's scale set for as long as the object lives, the ways an editor
// finds it: GDK_SCALE in this process's environment, and the Xft.dpi resource
// on the X display ($DISPLAY's RESOURCE_MANAGER, as xrdb sets it). Each is
// put back as it was.
namespace kr9test
{
class DesktopScaleSetting
{
public:
    DesktopScaleSetting (std::optional<std::string> gdkScale, std::optional<std::string> xftDpi);
    ~DesktopScaleSetting();
    DesktopScaleSetting (const DesktopScaleSetting&) = delete;
    DesktopScaleSetting& operator= (const DesktopScaleSetting&) = delete;

private:
    std::optional<std::string> previousGdkScale;
    std::optional<std::string> previousResources;
};
} // namespace kr9test
