// The app's Presets button as a player uses it, in a real X window: a
// factory preset picked from its menu loads the preset's values and puts its
// name in the window's title, which goes back to the plain title once a knob
// moves. Needs an X display: ctest runs it through tools/with-xvfb.sh.

#include "FactoryPresets.h"
#include "JackServer.h"
#include "StandaloneFixture.h"

#include <csignal>
#include <sys/wait.h>
#include <thread>

using namespace kr9test;

TEST (StandalonePresets, APresetFromTheMenuIsNamedInTheTitleUntilAKnobMoves)
{
    AppWindow window;
    ASSERT_TRUE (window.hasDisplay()) << "needs an X display (ctest runs this under tools/with-xvfb.sh)";
    window.movePointerAway();

    AppHome home;
    const auto pedal = pedalSnapshot (home);
    ASSERT_TRUE (pedal.isValid());
    auto app = home.launchApp (unusedJackServerName());
    ASSERT_TRUE (window.waitFor (appTitle, 20000)) << home.appLog();
    juce::Image grabbed;
    const auto pedalAt = waitForPedal (window, pedal, grabbed);
    ASSERT_TRUE (pedalAt.has_value()) << "the window does not show the pedal";

    // The button sits in the title bar beside Options; the menu lists the
    // factory presets in the table's order, so the player steps down to one.
    const size_t chosen = 5;
    const auto& preset = kr9::factoryPresets[chosen];
    const juce::Point<int> presetsButton (104, 15);
    const auto namedTitle = appTitle + " - " + preset.name;
    AppWindow named;
    for (int attempt = 0; attempt < 5 && ! named.waitFor (namedTitle, 1000); ++attempt)
    {
        window.click (presetsButton);
        ASSERT_TRUE (window.waitForMenu (true, 20000)) << "no menu from the Presets button";
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        for (size_t step = 0; step <= chosen; ++step)
            window.pressKey ("Down");
        window.pressKey ("Return");
        window.waitForMenu (false, 2000);
    }
    ASSERT_TRUE (named.waitFor (namedTitle, 5000)) << "the title does not name " << preset.name;

    // Decay one step up from the keyboard, as a player nudges a knob.
    const juce::Point<int> decayKnob (62, 176);
    window.click (*pedalAt + decayKnob);
    window.pressKey ("Up");
    AppWindow plain;
    EXPECT_TRUE (plain.waitFor (appTitle, 5000)) << "the title still names the preset after a knob moved";

    window.requestClose();
    const auto status = app->waitForExit (std::chrono::seconds (10));
    ASSERT_TRUE (status.has_value()) << home.appLog();
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << ChildProcess::describeStatus (*status);

    const auto saved = home.savedPedalValues();
    EXPECT_NEAR (saved.at ("decay"), preset.decay + 0.01f, 1e-6f);
    EXPECT_NEAR (saved.at ("tone"), preset.tone, 1e-6f);
    EXPECT_NEAR (saved.at ("level"), preset.level, 1e-6f);
    EXPECT_EQ (saved.at ("bypass"), 0.0f);
}
