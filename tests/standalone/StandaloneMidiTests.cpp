// The app driven by a MIDI controller over JACK: the test's own client plays
// the controller, connected to the app's MIDI port on a private JACK server
// (dummy driver), with a map in the app's settings file as the app writes it.
// What the controller did is read back from the pedal state the app saves
// when SIGTERM ends it. Needs an X display: ctest runs it through
// tools/with-xvfb.sh.

#include "AppOnJackSuite.h"
#include "JackMidiSender.h"
#include "JackServer.h"
#include "StandaloneFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <thread>

using namespace kr9test;

namespace
{
using Event = JackMidiSender::Event;
using Values = std::map<std::string, float>;

const std::string appMidiPort = "KR-9 Reverb MIDI:in";
const juce::String mapKey = "midiControlMap";

Event cc (int number, int value)
{
    return { 0xb0, (std::uint8_t) number, (std::uint8_t) value };
}

// What a controller may also send, none of which is a learned control change:
// a note on a learned number, a program change, control changes cut short or
// in running status, a sysex holding one, an unlearned number, a mode message.
const std::vector<Event> notALearnableCc {
    { 0x90, 20, 127 }, { 0xc0, 20 }, { 0xb0, 22 }, { 22, 5 }, { 0xf0, 0xb0, 22, 5, 0xf7 }, cc (123, 0)
};

std::vector<Event> noise()
{
    auto events = notALearnableCc;
    events.push_back (cc (21, 0));
    return events;
}

class StandaloneMidiOnJack : public AppOnJackSuite
{
protected:
    // JACK chosen in the settings, and the map as the app keeps it.
    void writeSettingsWithMap (const juce::String& mapText)
    {
        home.writeSettings (jackAudioSetupXml (48000, JackServer::periodSize), std::nullopt);
        auto settings = home.readSettings();
        settings->setValue (mapKey, mapText);
        ASSERT_TRUE (settings->save());
    }

    // Starts the app, sends each batch in a JACK cycle of its own, ends the
    // app with SIGTERM and reads the parameter values it saved.
    void playThroughApp (const std::vector<std::vector<Event>>& batches, Values& saved,
                         const std::function<void (AppWindow&)>& beforeEachBatch = {})
    {
        JackMidiSender controller (server->name());
        ASSERT_TRUE (controller.isOpen());

        auto app = home.launchApp (server->name());
        ASSERT_TRUE (window.waitFor (appTitle, 20000)) << home.appLog();
        ASSERT_EQ (controller.connectTo (appMidiPort, 10000), "") << home.appLog();
        std::this_thread::sleep_for (std::chrono::milliseconds (200));

        for (const auto& batch : batches)
        {
            if (beforeEachBatch)
                beforeEachBatch (window);
            if (HasFatalFailure())
                return;
            ASSERT_TRUE (controller.send (batch, 5000)) << "the controller's cycle did not run";
        }
        // The app reads what arrived every 10 ms, on its message thread.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));

        const auto status = app->stop (SIGTERM, std::chrono::seconds (10));
        ASSERT_TRUE (status.has_value()) << "still running 10 s after SIGTERM\n" << home.appLog();
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0)
            << ChildProcess::describeStatus (*status) << "\n" << home.appLog();
        saved = savedValues();
    }

    Values savedValues() const { return home.savedPedalValues(); }

    juce::String savedMap() const { return home.readSettings()->getValue (mapKey); }

};
} // namespace

TEST_F (StandaloneMidiOnJack, LearnedCcsTurnKnobsAndPressTheFootswitchAndTheMapSurvivesARestart)
{
    const juce::String map = "kr9-midi-map/1 decay=20 tone=none level=22 footswitch=64 footswitch-mode=toggle";
    writeSettingsWithMap (map);

    Values first;
    playThroughApp ({ noise(), { cc (20, 127), cc (22, 0) }, { cc (64, 127), cc (64, 0) } }, first);
    if (HasFatalFailure())
        return;
    EXPECT_EQ (first, (Values { { "decay", 1.0f }, { "tone", 0.6f }, { "level", 0.0f }, { "bypass", 1.0f } }));
    EXPECT_EQ (savedMap(), map) << "the app did not keep the map it was given";

    // Started again, the same map drives it: the knob back down, and a second
    // press lets the signal through the effect again.
    Values second;
    playThroughApp ({ { cc (20, 0) }, { cc (64, 127) }, { cc (64, 0) } }, second);
    if (HasFatalFailure())
        return;
    EXPECT_EQ (second, (Values { { "decay", 0.0f }, { "tone", 0.6f }, { "level", 0.0f }, { "bypass", 0.0f } }));
}

TEST_F (StandaloneMidiOnJack, AFollowingFootswitchIsOnWhileItsValueIsHigh)
{
    writeSettingsWithMap ("kr9-midi-map/1 decay=none tone=none level=none footswitch=64 footswitch-mode=follow");

    // As a toggle this would be two presses, ending off; followed, it ends on.
    Values saved;
    playThroughApp ({ { cc (64, 127), cc (64, 0), cc (64, 90) } }, saved);
    if (HasFatalFailure())
        return;
    EXPECT_EQ (saved["bypass"], 1.0f);
}

TEST_F (StandaloneMidiOnJack, AHandEditedMapThatMakesNoSenseIsIgnored)
{
    // One number for two controls: not a map this app would write.
    const juce::String broken = "kr9-midi-map/1 decay=20 tone=20 level=none footswitch=64 footswitch-mode=toggle";
    writeSettingsWithMap (broken);

    Values saved;
    playThroughApp ({ { cc (20, 127), cc (64, 127) } }, saved);
    if (HasFatalFailure())
        return;
    EXPECT_EQ (saved, (Values { { "decay", 0.5f }, { "tone", 0.6f }, { "level", 0.5f }, { "bypass", 0.0f } }));
    EXPECT_EQ (savedMap(), broken) << "the player's text was overwritten";
}

TEST_F (StandaloneMidiOnJack, AKnobLearnsTheNextCcFromItsRightClickMenu)
{
    home.writeSettings (jackAudioSetupXml (48000, JackServer::periodSize), std::nullopt);
    const auto pedal = pedalSnapshot (home);
    ASSERT_TRUE (pedal.isValid());
    const juce::Point<int> decayKnob (62, 176); // its centre on the face

    // Before the first batch, the player picks Learn MIDI CC from the Decay
    // knob's menu (the first item under the menu's heading).
    bool learnPicked = false;
    const auto pickLearn = [&] (AppWindow& appWindow)
    {
        if (std::exchange (learnPicked, true))
            return;
        juce::Image grabbed;
        const auto pedalAt = waitForPedal (appWindow, pedal, grabbed);
        ASSERT_TRUE (pedalAt.has_value()) << "the window does not show the pedal";
        // On a busy machine a menu now and then takes its keys before it is
        // ready for them, and stays open: Escape is pressed again, as a player
        // would.
        const auto closeMenu = [&]
        {
            for (int attempt = 0; attempt < 10; ++attempt)
            {
                appWindow.pressKey ("Escape");
                if (appWindow.waitForMenu (false, 2000))
                    return true;
            }
            return false;
        };
        // The knob's menu opened, given a moment before its keys; its width,
        // or 0 if none came.
        const auto openMenu = [&]
        {
            appWindow.rightClick (*pedalAt + decayKnob);
            if (! appWindow.waitForMenu (true, 20000))
                return 0;
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
            const auto menu = appWindow.shownMenu();
            return menu.has_value() ? menu->getWidth() : 0;
        };

        // The choice reaches the app's message thread some time after the
        // menu has gone, longer on a slow machine. Once it has, the menu
        // offers to cancel the learn instead, a longer item that widens it;
        // until then the learn is picked again. Only then may the first CC
        // come.
        const int offeringLearn = openMenu();
        ASSERT_GT (offeringLearn, 0) << "no menu on a right-click";
        int width = offeringLearn;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (width <= offeringLearn && std::chrono::steady_clock::now() < deadline)
        {
            appWindow.pressKey ("Down");
            appWindow.pressKey ("Return");
            if (! appWindow.waitForMenu (false, 2000))
            {
                ASSERT_TRUE (closeMenu()) << "the menu does not close";
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
            width = openMenu();
            ASSERT_GT (width, 0) << "no menu on a right-click";
        }
        ASSERT_TRUE (closeMenu()) << "the menu does not close";
        ASSERT_GT (width, offeringLearn) << "the knob's menu never offered to cancel the learn";
    };

    // What is no learnable CC leaves the learn waiting; the first CC teaches
    // the knob and does not move it; the next turns it.
    Values saved;
    playThroughApp ({ notALearnableCc, { cc (20, 0) }, { cc (20, 127) } }, saved, pickLearn);
    if (HasFatalFailure())
        return;
    EXPECT_EQ (saved["decay"], 1.0f);
    EXPECT_EQ (savedMap(), "kr9-midi-map/1 decay=20 tone=none level=none footswitch=none footswitch-mode=toggle");
}

TEST_F (StandaloneMidiOnJack, AServerThatStopsMidStreamLeavesTheAppAndItsMapWhole)
{
    JackServer ownServer (KR9_JACKD, home.file ("jackd.log").getFullPathName().toStdString());
    ASSERT_TRUE (ownServer.isReady()) << home.file ("jackd.log").loadFileAsString();
    const juce::String map = "kr9-midi-map/1 decay=20 tone=none level=none footswitch=64 footswitch-mode=toggle";
    writeSettingsWithMap (map);
    const auto notice = noAudioDeviceNotice (pedalSnapshot (home).getWidth());

    JackMidiSender controller (ownServer.name());
    ASSERT_TRUE (controller.isOpen());
    auto app = home.launchApp (ownServer.name());
    ASSERT_TRUE (window.waitFor (appTitle, 20000)) << home.appLog();
    ASSERT_EQ (controller.connectTo (appMidiPort, 10000), "") << home.appLog();

    // The knob swept, a CC each cycle, until the server is gone under it.
    std::atomic<bool> streaming { true };
    std::thread sweep ([&] {
        for (int value = 0; streaming; value = (value + 1) % 128)
            if (! controller.send ({ cc (20, value), cc (64, value) }, 200))
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
    });
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    ownServer.stop();
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    streaming = false;
    sweep.join();

    expectNoticeThenCleanQuit (*app, notice);
    EXPECT_EQ (savedMap(), map);
    EXPECT_NE (savedValues()["decay"], 0.5f) << "the sweep never reached the knob";
}
