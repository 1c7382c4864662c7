// The standalone app on a JACK server of the test's own (dummy driver, 48 kHz):
// it takes JACK from its saved settings, registers its ports, keeps its input
// muted until the settings unmute it, and then returns the engine's response
// to an impulse bit for bit. Needs an X display for the app's window: ctest
// runs it through tools/with-xvfb.sh.

#include "JackImpulseRig.h"
#include "AppOnJackSuite.h"
#include "JackServer.h"
#include "Kr9ExactlyEqual.h"
#include "LiteralModel.h"
#include "StandaloneFixture.h"

#include <cmath>
#include <csignal>
#include <iostream>
#include <sys/wait.h>
#include <thread>

using namespace kr9test;

namespace
{
constexpr int framesAfterImpulse = 72000; // 1.5 s at 48 kHz

struct AppRun
{
    std::vector<std::string> inputs, outputs;
    std::vector<std::vector<float>> recorded;
    int periodSize = 0;
    int xruns = 0;
};

class StandaloneOnJack : public AppOnJackSuite
{
protected:
    // Starts the app, sends the impulse through it, records what comes back,
    // checks that its window shows the pedal and no notice, and ends it with
    // SIGTERM.
    void runImpulseThroughApp (AppRun& run)
    {
        const auto pedal = pedalSnapshot (home);
        ASSERT_TRUE (pedal.isValid());

        JackImpulseRig rig (server->name(), framesAfterImpulse);
        ASSERT_TRUE (rig.isOpen());

        auto app = home.launchApp (server->name());
        // The window appears once the device is open and the pedal plays.
        ASSERT_TRUE (window.waitFor (appTitle, 20000)) << home.appLog();
        run.inputs = rig.portsOf (appTitle, true);
        run.outputs = rig.portsOf (appTitle, false);

        const auto routing = rig.routeThrough (appTitle);
        ASSERT_EQ (routing, "") << home.appLog();
        // The app hears of connection changes on its message thread; they
        // must not reach it in the middle of the recording.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        ASSERT_TRUE (rig.playImpulseAndRecord (10000)) << "the recording did not complete\n" << home.appLog();
        for (int ch = 0; ch < JackImpulseRig::channels; ++ch)
        {
            run.recorded.push_back (rig.recorded (ch));
            const auto& kept = run.recorded.back();
            ASSERT_TRUE (std::none_of (kept.begin() + JackImpulseRig::preRoll, kept.end(), [] (float x) { return std::isnan (x); }))
                << "the recorder missed frames after the impulse";
        }
        run.periodSize = rig.periodSize();
        run.xruns = rig.xrunCount();

        juce::Image grabbed;
        const auto pedalAt = waitForPedal (window, pedal, grabbed);
        ASSERT_TRUE (pedalAt.has_value()) << "the window does not show the pedal as the snapshot does";
        EXPECT_FALSE (findImage (grabbed, noAudioDeviceNotice (pedal.getWidth())).has_value())
            << "says no audio device is open while JACK plays";

        const auto status = app->stop (SIGTERM, std::chrono::seconds (10));
        ASSERT_TRUE (status.has_value()) << "still running 10 s after SIGTERM\n" << home.appLog();
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0)
            << ChildProcess::describeStatus (*status) << "\n" << home.appLog();
    }

};

// The first frame (from the impulse on) that is not silent, or -1.
int firstSound (const std::vector<float>& recorded)
{
    for (size_t i = JackImpulseRig::preRoll; i < recorded.size(); ++i)
        if (! kr9ExactlyEqual (recorded[i], 0.0f))
            return (int) i - JackImpulseRig::preRoll;
    return -1;
}
} // namespace

TEST_F (StandaloneOnJack, FirstStartRegistersItsPortsAndKeepsTheInputMuted)
{
    home.writeSettings (jackAudioSetupXml (48000, JackServer::periodSize), std::nullopt);
    AppRun run;
    runImpulseThroughApp (run);
    if (HasFatalFailure())
        return;

    EXPECT_EQ (run.inputs, (std::vector<std::string> { "KR-9 Reverb:in_1", "KR-9 Reverb:in_2" }));
    EXPECT_EQ (run.outputs, (std::vector<std::string> { "KR-9 Reverb:out_1", "KR-9 Reverb:out_2" }));

    for (int ch = 0; ch < JackImpulseRig::channels; ++ch)
    {
        const auto& recorded = run.recorded[(size_t) ch];
        const auto heard = std::count_if (recorded.begin() + JackImpulseRig::preRoll, recorded.end(), [] (float x) { return ! kr9ExactlyEqual (x, 0.0f); });
        EXPECT_EQ (heard, 0) << "channel " << ch << ": the impulse got through a muted input";
    }

    // The choice of JACK, and the mute, are kept for the next run.
    const auto settings = home.readSettings();
    const auto setup = settings->getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
    EXPECT_TRUE (settings->getBoolValue ("shouldMuteInput", false));
}

TEST_F (StandaloneOnJack, UnmutedImpulseResponseIsTheEnginesBitForBit)
{
    home.writeSettings (jackAudioSetupXml (48000, JackServer::periodSize), false);
    AppRun run;
    runImpulseThroughApp (run);
    if (HasFatalFailure())
        return;

    // The engine's response at 48 kHz with the default controls.
    literal::Processor model;
    model.prepare (48000.0);
    std::vector<std::vector<float>> expected (2, std::vector<float> ((size_t) framesAfterImpulse, 0.0f));
    expected[0][0] = expected[1][0] = 1.0f;
    model.processBlock (expected, 0.5f, 0.6f, 0.5f, 0.0f);

    // The graph's delay: JACK moves audio a whole number of periods at a time.
    const int delay = firstSound (run.recorded[0]);
    ASSERT_GE (delay, 0) << "nothing came back";
    ASSERT_EQ (delay % run.periodSize, 0) << "delay " << delay << " is not a whole number of " << run.periodSize << "-frame periods";
    std::cout << "[ jack     ] delay through the graph: " << delay << " frames; xruns: " << run.xruns << "\n";
    RecordProperty ("graph_delay_frames", delay);

    for (int ch = 0; ch < JackImpulseRig::channels; ++ch)
    {
        SCOPED_TRACE (testing::Message() << "channel " << ch);
        const auto& recorded = run.recorded[(size_t) ch];

        // Frames before the impulse that the recorder saw (those of the
        // impulse's own cycle at least) are silent.
        for (int i = 0; i < JackImpulseRig::preRoll + delay; ++i)
        {
            if (! std::isnan (recorded[(size_t) i]))
            {
                ASSERT_EQ (recorded[(size_t) i], 0.0f) << "sound " << JackImpulseRig::preRoll - i << " frames before the impulse";
            }
        }

        int mismatches = 0, first = -1;
        const int compared = framesAfterImpulse - delay;
        for (int n = 0; n < compared; ++n)
        {
            if (std::memcmp (&recorded[(size_t) (JackImpulseRig::preRoll + delay + n)], &expected[(size_t) ch][(size_t) n], sizeof (float)) != 0)
            {
                if (first < 0)
                    first = n;
                ++mismatches;
            }
        }
        EXPECT_EQ (mismatches, 0) << "of " << compared << " frames; first at " << first << ": got "
                                  << recorded[(size_t) (JackImpulseRig::preRoll + delay + std::max (first, 0))]
                                  << ", the engine gives " << expected[(size_t) ch][(size_t) std::max (first, 0)]
                                  << " (xruns: " << run.xruns << ")";
    }
}

TEST_F (StandaloneOnJack, ServerThatStopsBringsUpTheNoticeAndTheAppStillQuitsCleanly)
{
    JackServer ownServer (KR9_JACKD, home.file ("jackd.log").getFullPathName().toStdString());
    ASSERT_TRUE (ownServer.isReady()) << home.file ("jackd.log").loadFileAsString();
    home.writeSettings (jackAudioSetupXml (48000, JackServer::periodSize), false);
    const auto pedal = pedalSnapshot (home);
    const auto notice = noAudioDeviceNotice (pedal.getWidth());

    auto app = home.launchApp (ownServer.name());
    ASSERT_TRUE (window.waitFor (appTitle, 20000)) << home.appLog();
    juce::Image grabbed;
    ASSERT_TRUE (waitForPedal (window, pedal, grabbed).has_value());
    EXPECT_FALSE (findImage (grabbed, notice).has_value()) << "says no audio device is open while JACK runs";

    ownServer.stop();
    expectNoticeThenCleanQuit (*app, notice);
}
