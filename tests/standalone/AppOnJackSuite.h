#pragma once

#include "AppWindow.h"
#include "JackServer.h"
#include "StandaloneFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace kr9test
{
// A suite whose tests each run the app on one private JACK server, started
// once for the suite (JACK's own messages silenced), watching the app's
// window on the X display, with a home of its own.
class AppOnJackSuite : public testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Once the app's JACK server has stopped: the notice shows within 5 s,
    // and the app then quits with status 0 on SIGTERM.
    void expectNoticeThenCleanQuit (ChildProcess& app, const juce::Image& notice);

    static inline std::unique_ptr<JackServer> server;
    static inline juce::File serverLog;
    AppWindow window;
    AppHome home;
};
} // namespace kr9test
