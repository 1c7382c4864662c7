// The CLAP editor's scale where the host sets none: the desktop's, read as
// the app reads it (GDK_SCALE, then the display's Xft.dpi), absurd and
// unreadable values giving 1x; where the host sets one, the host's. Needs an
// X display: ctest runs it through tools/with-xvfb.sh.

#include "ClapFixture.h"
#include "DesktopScaleSetting.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

using namespace kr9claptest;

namespace
{
struct ScaleCase
{
    const char* name;
    std::optional<std::string> gdkScale, xftDpi;
    std::optional<double> hostScale; // set before the editor is created
    uint32_t width, height;
};

void PrintTo (const ScaleCase& c, std::ostream* os) { *os << c.name; }

const ScaleCase scaleCases[] {
    { "NothingSet", {}, {}, {}, 280, 400 },
    { "GdkScale2", "2", {}, {}, 560, 800 },
    { "GdkScale3", "3", {}, {}, 840, 1200 },
    { "XftDpi192", {}, "192", {}, 560, 800 },
    { "XftDpi144", {}, "144", {}, 420, 600 },
    { "GdkScaleBeforeXftDpi", "1", "192", {}, 280, 400 },
    { "GdkScale0", "0", {}, {}, 280, 400 },
    { "GdkScaleNegative", "-2", {}, {}, 280, 400 },
    { "GdkScaleNaN", "nan", {}, {}, 280, 400 },
    { "GdkScale100", "100", {}, {}, 280, 400 },
    { "GdkScaleNotANumber", "two", {}, {}, 280, 400 },
    { "XftDpiZero", {}, "0", {}, 280, 400 },
    { "XftDpiNegative", {}, "-96", {}, 280, 400 },
    { "XftDpiNaN", {}, "nan", {}, 280, 400 },
    { "XftDpiAbsurd", {}, "9600", {}, 280, 400 },
    { "XftDpiUnreadable", {}, "192 dpi", {}, 280, 400 },
    { "HostScaleWinsOverGdkScale", "2", {}, 1.0, 280, 400 },
    { "HostScaleWinsOverXftDpi", {}, "192", 1.5, 420, 600 },
};

class ClapEditorScale : public ::testing::TestWithParam<ScaleCase> {};
} // namespace

TEST_P (ClapEditorScale, IsTheHostsElseTheDesktops)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";

    const auto& c = GetParam();
    const kr9test::DesktopScaleSetting desktop (c.gdkScale, c.xftDpi);
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    if (c.hostScale.has_value())
    {
        ASSERT_TRUE (plugin->guiSetScale (*c.hostScale));
    }

    ASSERT_TRUE (plugin->guiCreate (CLAP_WINDOW_API_X11, false));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (plugin->guiGetSize (width, height));
    EXPECT_EQ (width, c.width);
    EXPECT_EQ (height, c.height);

    // A scale the host sets once the editor is open wins over the desktop's too.
    ASSERT_TRUE (plugin->guiSetScale (1.0));
    ASSERT_TRUE (plugin->guiGetSize (width, height));
    EXPECT_EQ (width, 280u);
    EXPECT_EQ (height, 400u);
    plugin->guiDestroy();
}

INSTANTIATE_TEST_SUITE_P (Desktops, ClapEditorScale, ::testing::ValuesIn (scaleCases),
                          [] (const auto& entry) { return std::string (entry.param.name); });
