// The LV2 UI as an LV2 host runs it: the module's UI descriptor given the
// host's X11 window, its write function, touch and resize features and a
// scale factor, its framework run from the host's idle calls alone. The face
// embeds at the pedal's size (twice it at scale 2); the host's port changes
// move the knobs as the snapshot tool paints them and are not written back;
// a double-click on Decay and a stomp on the footswitch reach the host
// through the write function, each inside a touch gesture. Needs an X
// display: ctest runs it through tools/with-xvfb.sh.

#include "../clap/HostWindow.h"
#include "DesktopScaleSetting.h"
#include "PedalFace.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
bool haveDisplay() { return std::getenv ("DISPLAY") != nullptr; }

// What the UI told the host, in order.
struct HostEvent
{
    enum Kind { touchOn, write, touchOff } kind;
    uint32_t port;
    float value;
};

struct UiHost
{
    explicit UiHost (float scaleFactor) : scale (scaleFactor)
    {
        map = { this, [] (LV2_URID_Map_Handle self, const char* uri) {
                   auto& known = static_cast<UiHost*> (self)->ids;
                   return known.emplace (uri, (LV2_URID) known.size() + 1).first->second; } };
        touch = { this, [] (LV2UI_Feature_Handle self, uint32_t port, bool grabbed) {
                     static_cast<UiHost*> (self)->events.push_back ({ grabbed ? HostEvent::touchOn : HostEvent::touchOff, port, 0.0f }); } };
        resize = { this, [] (LV2UI_Feature_Handle self, int width, int height) {
                      static_cast<UiHost*> (self)->size = { width, height };
                      return 0; } };
        options[0] = { LV2_OPTIONS_INSTANCE, 0, map.map (this, LV2_UI__scaleFactor), sizeof (float), map.map (this, LV2_ATOM__Float), &scale };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        // No scale factor offered (jalv's way).
        if (! (scale > 0.0f))
            options[0] = options[1];
    }

    static void writeFunction (LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        ASSERT_EQ (format, 0u);
        ASSERT_EQ (size, sizeof (float));
        static_cast<UiHost*> (self)->events.push_back ({ HostEvent::write, port, *static_cast<const float*> (buffer) });
    }

    float scale;
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map;
    LV2UI_Touch touch;
    LV2UI_Resize resize;
    LV2_Options_Option options[2];
    std::vector<HostEvent> events;
    std::pair<int, int> size { 0, 0 };
};

class UiModule
{
public:
    UiModule()
    {
        handle = dlopen (KR9_LV2_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        if (auto function = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (handle, "lv2ui_descriptor")))
            descriptor = function (0);
    }
    ~UiModule()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    const LV2UI_Descriptor* descriptor = nullptr;

private:
    void* handle = nullptr;
};

// One UI instance in `window`, freed with the object.
struct OpenUi
{
    OpenUi (const UiModule& module, UiHost& host, kr9claptest::HostWindow& window) : descriptor (*module.descriptor)
    {
        const LV2_Feature parent { LV2_UI__parent, reinterpret_cast<void*> (window.id()) };
        const LV2_Feature map { LV2_URID__map, &host.map };
        const LV2_Feature touch { LV2_UI__touch, &host.touch };
        const LV2_Feature resize { LV2_UI__resize, &host.resize };
        const LV2_Feature options { LV2_OPTIONS__options, host.options };
        const LV2_Feature idle { LV2_UI__idleInterface, nullptr };
        const LV2_Feature* features[] { &parent, &map, &touch, &resize, &options, &idle, nullptr };
        handle = descriptor.instantiate (&descriptor, KR9_LV2_URI, "", UiHost::writeFunction, &host, &widget, features);
        if (handle != nullptr)
            idleInterface = static_cast<const LV2UI_Idle_Interface*> (descriptor.extension_data (LV2_UI__idleInterface));
    }
    ~OpenUi()
    {
        if (handle != nullptr)
            descriptor.cleanup (handle);
    }

    // Runs the host's idle calls until `done`, for at most `milliseconds`.
    template <typename Done>
    bool idleUntil (Done done, int milliseconds = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            idleInterface->idle (handle);
            if (done())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return false;
    }

    void portEvent (uint32_t port, float value) { descriptor.port_event (handle, port, sizeof (float), 0, &value); }

    const LV2UI_Descriptor& descriptor;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
};

// Whether every write to `port` lies inside a touch gesture on it, and how
// many writes there were.
bool writesAreTouched (const std::vector<HostEvent>& events, uint32_t port, int& writes)
{
    bool touched = false;
    writes = 0;
    for (const auto& event : events)
    {
        if (event.port != port)
            continue;
        if (event.kind == HostEvent::write)
        {
            ++writes;
            if (! touched)
                return false;
        }
        else
            touched = event.kind == HostEvent::touchOn;
    }
    return ! touched;
}
} // namespace

TEST (Lv2UiWindow, EmbedsAtThePedalSizeTimesTheHostScale)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";
    UiModule module;
    ASSERT_NE (module.descriptor, nullptr) << dlerror();

    for (const float scale : { 1.0f, 2.0f, 1.0f })
    {
        SCOPED_TRACE (testing::Message() << "scale " << scale);
        UiHost host (scale);
        const int width = (int) (280 * scale), height = (int) (400 * scale);
        kr9claptest::HostWindow window (width, height);
        ASSERT_TRUE (window.isOpen());
        OpenUi ui (module, host, window);
        ASSERT_NE (ui.handle, nullptr);
        ASSERT_NE (ui.widget, nullptr);
        ASSERT_NE (ui.idleInterface, nullptr);

        EXPECT_EQ (host.size, std::make_pair (width, height));
        EXPECT_TRUE (ui.idleUntil ([&] { return window.viewableChild().getWidth() > 0; }));
        ui.idleUntil ([] { return false; }, 100);
        EXPECT_EQ (window.viewableChild(), juce::Rectangle<int> (0, 0, width, height));
    }
}

namespace
{
struct DesktopCase
{
    const char* name;
    std::optional<std::string> gdkScale, xftDpi;
    float hostScale; // 0: the host offers none
    int width, height;        // the face's window
    int toldWidth, toldHeight; // the size the host is told, in its pixels
};

void PrintTo (const DesktopCase& c, std::ostream* os) { *os << c.name; }

// Under GDK_SCALE a GTK host (jalv through suil) counts sizes in pixels that
// many times larger, so it is told the size in those.
const DesktopCase desktopCases[] {
    { "NothingSet", {}, {}, 0.0f, 280, 400, 280, 400 },
    { "GdkScale2", "2", {}, 0.0f, 560, 800, 280, 400 },
    { "XftDpi192", {}, "192", 0.0f, 560, 800, 560, 800 },
    { "GdkScale0", "0", {}, 0.0f, 280, 400, 280, 400 },
    { "GdkScale100", "100", {}, 0.0f, 280, 400, 280, 400 },
    { "XftDpiNaN", {}, "nan", 0.0f, 280, 400, 280, 400 },
    { "XftDpiAbsurd", {}, "9600", 0.0f, 280, 400, 280, 400 },
    { "HostScaleWinsOverGdkScale", "2", {}, 1.0f, 280, 400, 280, 400 },
    { "HostScaleWinsOverXftDpi", {}, "192", 1.5f, 420, 600, 420, 600 },
};

class Lv2UiOnADesktop : public ::testing::TestWithParam<DesktopCase> {};
} // namespace

TEST_P (Lv2UiOnADesktop, OpensAtTheHostsScaleElseTheDesktops)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";
    UiModule module;
    ASSERT_NE (module.descriptor, nullptr) << dlerror();

    const auto& c = GetParam();
    const kr9test::DesktopScaleSetting desktop (c.gdkScale, c.xftDpi);
    UiHost host (c.hostScale);
    kr9claptest::HostWindow window (c.width, c.height);
    ASSERT_TRUE (window.isOpen());
    OpenUi ui (module, host, window);
    ASSERT_NE (ui.handle, nullptr);
    ASSERT_NE (ui.idleInterface, nullptr);

    EXPECT_EQ (host.size, std::make_pair (c.toldWidth, c.toldHeight));
    EXPECT_TRUE (ui.idleUntil ([&] { return window.viewableChild().getWidth() == c.width; }));
    ui.idleUntil ([] { return false; }, 100);
    EXPECT_EQ (window.viewableChild(), juce::Rectangle<int> (0, 0, c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P (Desktops, Lv2UiOnADesktop, ::testing::ValuesIn (desktopCases),
                          [] (const auto& entry) { return std::string (entry.param.name); });

TEST (Lv2UiWindow, KnobAndFootswitchMovesReachTheHostInsideTouchGestures)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";
    UiModule module;
    ASSERT_NE (module.descriptor, nullptr) << dlerror();

    UiHost host (1.0f);
    kr9claptest::HostWindow window (280, 400);
    OpenUi ui (module, host, window);
    ASSERT_NE (ui.handle, nullptr);
    ASSERT_TRUE (ui.idleUntil ([&] { return window.viewableChild().getWidth() > 0; }));

    // The host's own values move the knobs (and the footswitch's light), as
    // the snapshot tool paints them, and are not sent back; NaN is ignored.
    const auto moved = kr9test::pedalSnapshot ({ "--decay", "0.8", "--level", "0.25", "--bypass" });
    ASSERT_TRUE (moved.isValid());
    std::string last;
    // Painted first at the defaults, so that what moves is repainted over it.
    EXPECT_TRUE (ui.idleUntil ([&, atDefaults = kr9test::pedalSnapshot()]
                               { last = kr9test::faceDifferences (window.grab(), atDefaults); return last.empty(); })) << last;
    ui.portEvent (0, 0.8f);
    ui.portEvent (2, 0.25f);
    ui.portEvent (3, 1.0f);
    ui.portEvent (1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (ui.idleUntil ([&] { last = kr9test::faceDifferences (window.grab(), moved); return last.empty(); })) << last;
    EXPECT_TRUE (host.events.empty());
    ui.portEvent (2, 0.5f);
    ui.portEvent (3, 0.0f);

    // A double-click returns Decay to its default.
    const juce::Point<int> decayKnobCentre (24 + 38, 138 + 38);
    window.click (decayKnobCentre);
    window.click (decayKnobCentre);
    int writes = 0;
    EXPECT_TRUE (ui.idleUntil ([&] { return ! host.events.empty() && host.events.back().kind == HostEvent::touchOff
                                          && writesAreTouched (host.events, 0, writes) && writes > 0; }));
    ASSERT_FALSE (host.events.empty());
    EXPECT_EQ (writes, 1);
    for (const auto& event : host.events)
    {
        if (event.kind == HostEvent::write)
        {
            EXPECT_EQ (event.value, 0.5f);
        }
    }

    // A stomp on the footswitch engages the bypass.
    host.events.clear();
    window.click ({ 140, 322 });
    EXPECT_TRUE (ui.idleUntil ([&] { return host.events.size() >= 3; }));
    EXPECT_TRUE (writesAreTouched (host.events, 3, writes));
    EXPECT_EQ (writes, 1);
    ASSERT_EQ (host.events.size(), 3u);
    EXPECT_EQ (host.events[1].kind, HostEvent::write);
    EXPECT_EQ (host.events[1].port, 3u);
    EXPECT_EQ (host.events[1].value, 1.0f);
}

TEST (Lv2UiWindow, RefusesAHostWithoutAParentWindow)
{
    UiModule module;
    ASSERT_NE (module.descriptor, nullptr) << dlerror();
    UiHost host (1.0f);
    LV2UI_Widget widget = nullptr;
    const LV2_Feature* none[] { nullptr };
    EXPECT_EQ (module.descriptor->instantiate (module.descriptor, KR9_LV2_URI, "", UiHost::writeFunction, &host, &widget, none), nullptr);
}
