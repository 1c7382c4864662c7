// The CLAP plug-in's editor embedded in a real X window, as a CLAP host
// embeds it, its framework run from the host's timers alone: it shows the
// pedal exactly as the snapshot tool paints it, opens and closes repeatedly,
// and doubles in size at scale 2. Needs an X display: ctest runs it through
// tools/with-xvfb.sh.

#include "ClapFixture.h"
#include "HostWindow.h"
#include "PedalFace.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <optional>
#include <thread>

using namespace kr9claptest;
using kr9test::faceDifferences;
using kr9test::firstDifference;
using kr9test::pedalSnapshot;

namespace
{
bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

// Runs the host's timers until `done` or the time is up.
template <typename Done>
bool pumpUntil (kr9clap::ClapPlugin& plugin, Done done, int milliseconds = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        plugin.pump();
        if (done())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return false;
}
} // namespace

namespace
{
// Hosts that watch the plug-in's file descriptors, and hosts with timers only.
class ClapEditorWindowOfHost : public ::testing::TestWithParam<bool> {};
} // namespace

TEST_P (ClapEditorWindowOfHost, ShowsThePedalAsTheSnapshotAndClosesRepeatedly)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";

    const auto pedal = pedalSnapshot();
    ASSERT_TRUE (pedal.isValid()) << "the snapshot tool gave no image";
    ASSERT_EQ (pedal.getWidth(), 280);
    ASSERT_EQ (pedal.getHeight(), 400);

    kr9clap::HostOptions options;
    options.offerPosixFdSupport = GetParam();
    auto plugin = createPedal (options);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (44100.0, 1, 512));
    const auto timersWithoutEditor = plugin->timerCount();
    // The framework keeps its display connection, whose descriptor the
    // plug-in watches, once an editor has opened it: counted after the first.
    std::optional<size_t> fdsAfterAnEditor;

    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE (testing::Message() << "opening " << round + 1);
        HostWindow window (280, 400);
        ASSERT_TRUE (window.isOpen());

        ASSERT_TRUE (plugin->guiCreate (CLAP_WINDOW_API_X11, false));
        uint32_t width = 0, height = 0;
        ASSERT_TRUE (plugin->guiGetSize (width, height));
        EXPECT_EQ (width, 280u);
        EXPECT_EQ (height, 400u);
        EXPECT_GT (plugin->timerCount(), timersWithoutEditor) << "the editor runs from the host's timers";

        ASSERT_TRUE (plugin->guiSetParent (window.id()));
        ASSERT_TRUE (plugin->guiShow());
        EXPECT_TRUE (pumpUntil (*plugin, [&] { return window.viewableChild().getWidth() > 0; }));
        EXPECT_EQ (window.viewableChild(), juce::Rectangle<int> (0, 0, 280, 400));

        std::string last;
        EXPECT_TRUE (pumpUntil (*plugin, [&] { last = faceDifferences (window.grab(), pedal); return last.empty(); })) << last;

        // Hidden and shown again, as a host does with a minimised window.
        EXPECT_TRUE (plugin->guiHide());
        EXPECT_TRUE (pumpUntil (*plugin, [&] { return window.viewableChild().isEmpty(); }));
        EXPECT_TRUE (plugin->guiShow());
        EXPECT_TRUE (pumpUntil (*plugin, [&] { return ! window.viewableChild().isEmpty(); }));

        plugin->guiDestroy();
        pumpUntil (*plugin, [] { return false; }, 50);
        EXPECT_TRUE (window.viewableChild().isEmpty());
        EXPECT_EQ (plugin->timerCount(), timersWithoutEditor) << "the editor's timer outlived it";
        if (! fdsAfterAnEditor.has_value())
            fdsAfterAnEditor = plugin->fdCount();
        EXPECT_EQ (plugin->fdCount(), *fdsAfterAnEditor) << "descriptors pile up with each editor";
    }

    // The audio side was not disturbed by any of it.
    EXPECT_EQ (valueOf (*plugin, decayId), 0.5f);
    if (! GetParam())
    {
        EXPECT_EQ (plugin->fdCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P (Hosts, ClapEditorWindowOfHost, ::testing::Bool(),
                          [] (const auto& entry) { return std::string (entry.param ? "WatchingDescriptors" : "TimersOnly"); });

TEST (ClapEditorWindow, ScaleTwoDoublesTheSize)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";

    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    HostWindow window (560, 800);
    ASSERT_TRUE (window.isOpen());

    ASSERT_TRUE (plugin->guiCreate (CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (plugin->guiSetScale (2.0));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (plugin->guiGetSize (width, height));
    EXPECT_EQ (width, 560u);
    EXPECT_EQ (height, 800u);

    ASSERT_TRUE (plugin->guiSetParent (window.id()));
    ASSERT_TRUE (plugin->guiShow());
    EXPECT_TRUE (pumpUntil (*plugin, [&] { return window.viewableChild().getWidth() > 0; }));
    pumpUntil (*plugin, [] { return false; }, 100);
    EXPECT_EQ (window.viewableChild(), juce::Rectangle<int> (0, 0, 560, 800));
    plugin->guiDestroy();
}

TEST (ClapEditorWindow, OpensAndClosesWhileAudioRuns)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";

    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (44100.0, 1, 256));

    std::atomic<bool> stop { false };
    std::atomic<int> nonFinite { 0 }, blocks { 0 };
    std::thread audio ([&]
    {
        EXPECT_TRUE (plugin->startProcessing());
        TestRandom random (3);
        kr9clap::InputEvents events;
        kr9clap::OutputEvents out;
        Stereo block (2, std::vector<float> (256));
        while (! stop.load())
        {
            events.clear();
            out.clear();
            events.addParamValue (random.next() % 256, decayId, random.unit());
            events.addParamValue (random.next() % 256, bypassId, random.next() % 7 == 0 ? 1.0 : 0.0);
            for (auto& channel : block)
                for (auto& s : channel)
                    s = random.bipolar() * 0.5f;
            float* channels[] { block[0].data(), block[1].data() };
            plugin->process (channels, channels, 2, 256, events, out);
            for (const auto& channel : block)
                for (const float s : channel)
                    nonFinite += std::isfinite (s) ? 0 : 1;
            ++blocks;
        }
        plugin->stopProcessing();
    });

    for (int round = 0; round < 25; ++round)
    {
        SCOPED_TRACE (testing::Message() << "opening " << round + 1);
        HostWindow window (280, 400);
        ASSERT_TRUE (plugin->guiCreate (CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE (plugin->guiSetParent (window.id()));
        ASSERT_TRUE (plugin->guiShow());
        EXPECT_TRUE (pumpUntil (*plugin, [&] { return window.viewableChild().getWidth() > 0; }));
        pumpUntil (*plugin, [] { return false; }, 30); // the knobs follow the automation
        plugin->guiDestroy();
    }

    stop.store (true);
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (nonFinite.load(), 0);
}

// An edit in the editor reaches the host as CLAP events: a double-click that
// returns Decay to its default is one value inside one gesture, handed over
// by the flush the plug-in asks for, and the plug-in then holds it.
TEST (ClapEditorWindow, AnEditReachesTheHostAsOneGesture)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";

    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    kr9clap::InputEvents turnDecay;
    turnDecay.addParamValue (0, decayId, 0.8);
    kr9clap::OutputEvents ignored;
    ASSERT_TRUE (plugin->flush (turnDecay, ignored));
    ASSERT_EQ (valueOf (*plugin, decayId), heldValue (decayId, 0.8));

    HostWindow window (280, 400);
    ASSERT_TRUE (window.isOpen());
    ASSERT_TRUE (plugin->guiCreate (CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (plugin->guiSetParent (window.id()));
    ASSERT_TRUE (plugin->guiShow());
    ASSERT_TRUE (pumpUntil (*plugin, [&] { return window.viewableChild().getWidth() > 0; }));
    pumpUntil (*plugin, [] { return false; }, 200);

    const juce::Point<int> decayKnobCentre (24 + 38, 138 + 38);
    plugin->mainThreadEvents().clear();
    window.click (decayKnobCentre);
    window.click (decayKnobCentre);
    auto& events = plugin->mainThreadEvents();
    EXPECT_TRUE (pumpUntil (*plugin, [&] { return ! events.gestures (CLAP_EVENT_PARAM_GESTURE_END).empty(); }))
        << "no gesture reached the host";

    std::vector<uint16_t> decayEvents;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto* event = events.at (i);
        const auto id = event->type == CLAP_EVENT_PARAM_VALUE ? reinterpret_cast<const clap_event_param_value_t*> (event)->param_id
                                                              : reinterpret_cast<const clap_event_param_gesture_t*> (event)->param_id;
        EXPECT_EQ (id, decayId) << "event " << i << " names another parameter";
        decayEvents.push_back (event->type);
    }
    // Each press of the double-click first opens and closes a gesture with no
    // value in it (as through the framework's VST3 client); the one value
    // comes last, inside a gesture of its own.
    ASSERT_GE (decayEvents.size(), 3u);
    EXPECT_EQ (std::vector<uint16_t> (decayEvents.end() - 3, decayEvents.end()),
               (std::vector<uint16_t> { CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_GESTURE_END }));
    for (size_t i = 0; i + 3 < decayEvents.size(); ++i)
        EXPECT_EQ (decayEvents[i], i % 2 == 0 ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END) << "event " << i;
    const auto values = events.paramValues();
    ASSERT_EQ (values.size(), 1u);
    EXPECT_EQ (values[0].value, 0.5);
    EXPECT_EQ (valueOf (*plugin, decayId), 0.5f);
    plugin->guiDestroy();
}

namespace
{
// Hosts that offer less than the CLAP extensions the editor can run on.
struct PartialHost
{
    SparseHost host;
    bool editorRuns; // else the editor is refused
};

const PartialHost partialHosts[] {
    { { "DescriptorsWithoutTimers", false, true, true }, true },
    { { "TimersWithoutCallbacks", true, false, false }, true },
    { { "DescriptorsWithoutCallbacksOrTimers", false, true, false }, true },
    { { "NeitherTimersNorDescriptors", false, false, true }, false },
};

class ClapEditorInPartialHost : public ::testing::TestWithParam<PartialHost> {};
} // namespace

// The editor shows and draws wherever the host gives it a way to run, is
// refused (and the pedal still plays) where it gives none.
TEST_P (ClapEditorInPartialHost, ShowsWhereItCanRunAndIsRefusedWhereItCannot)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";

    const auto& kind = GetParam();
    auto plugin = createPedal (kind.host.options());
    ASSERT_NE (plugin, nullptr);
    plugin->pump();

    HostWindow window (280, 400);
    ASSERT_TRUE (window.isOpen());
    ASSERT_EQ (plugin->guiCreate (CLAP_WINDOW_API_X11, false), kind.editorRuns);
    if (kind.editorRuns)
    {
        ASSERT_TRUE (plugin->guiSetParent (window.id()));
        ASSERT_TRUE (plugin->guiShow());
        EXPECT_TRUE (pumpUntil (*plugin, [&] { return window.viewableChild().getWidth() > 0; }));
        plugin->guiDestroy();
    }

    ASSERT_TRUE (plugin->activate (44100.0, 1, 256));
    const auto input = kr9test::stereoNoise (1024);
    EXPECT_EQ (firstDifference (renderThroughClap (*plugin, input, 256), literalRenderWithChanges (input, 44100.0, {}, {})), "");
}

INSTANTIATE_TEST_SUITE_P (Hosts, ClapEditorInPartialHost, ::testing::ValuesIn (partialHosts),
                          [] (const auto& entry) { return std::string (entry.param.host.name); });

namespace
{
// The orders in which a host may wind an instance down; the host's own
// destroy check fails the test for any timer or descriptor left behind.
struct WindDown
{
    const char* name;
    bool activated;
    bool closeEditorFirst;
    bool deactivateBeforeClosing;
};

const WindDown windDowns[] {
    { "EditorClosedThenDeactivated", true, true, false },
    { "DeactivatedThenEditorClosed", true, true, true },
    { "DeactivatedWithTheEditorLeftOpen", true, false, false },
    { "NeverActivatedEditorLeftOpen", false, false, false },
};

class ClapWindDown : public ::testing::TestWithParam<WindDown> {};
} // namespace

TEST_P (ClapWindDown, LeavesNoTimerOrDescriptorRegistered)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";

    const auto& order = GetParam();
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    plugin->pump();
    if (order.activated)
    {
        ASSERT_TRUE (plugin->activate (48000.0, 1, 128));
    }

    HostWindow window (280, 400);
    ASSERT_TRUE (plugin->guiCreate (CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (plugin->guiSetParent (window.id()));
    ASSERT_TRUE (plugin->guiShow());
    EXPECT_TRUE (pumpUntil (*plugin, [&] { return window.viewableChild().getWidth() > 0; }));
    EXPECT_GT (plugin->timerCount(), 0u);

    if (order.deactivateBeforeClosing)
        plugin->deactivate();
    if (order.closeEditorFirst)
        plugin->guiDestroy();
    plugin->deactivate();
    plugin->destroyNow();
}

INSTANTIATE_TEST_SUITE_P (Orders, ClapWindDown, ::testing::ValuesIn (windDowns),
                          [] (const auto& entry) { return std::string (entry.param.name); });
