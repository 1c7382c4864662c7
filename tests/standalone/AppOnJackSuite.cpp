/*
 * Gives a suite of tests one shared jackd and checks how the app behaves after that server has
 * stopped. The server is started before the first test and destroyed after the last, and each test
 * begins by requiring a display and a ready server.
 */
#include "AppOnJackSuite.h"

#include <jack/jack.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace kr9test
{
namespace
{
void quiet (const char*) {}
} // namespace

void AppOnJackSuite::SetUpTestSuite()
{
    jack_set_error_function (quiet);
    jack_set_info_function (quiet);
    serverLog = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kr9-jackd", ".log", false);
    server = std::make_unique<JackServer> (KR9_JACKD, serverLog.getFullPathName().toStdString());
}

void AppOnJackSuite::TearDownTestSuite()
{
    // The server goes first, because it was given the path of the log deleted next.
    server.reset();
    serverLog.deleteFile();
}

void AppOnJackSuite::SetUp()
{
    ASSERT_TRUE (window.hasDisplay()) << "needs an X display (ctest runs this under tools/with-xvfb.sh)";
    ASSERT_TRUE (server->isReady()) << "jackd did not start:\n" << serverLog.loadFileAsString();
    window.movePointerAway();
}

void AppOnJackSuite::expectNoticeThenCleanQuit (ChildProcess& app, const juce::Image& notice)
{
    bool noticeShown = false;
    // 50 looks, each after a 100 ms pause, make the 5 s; grabbing adds to it.
    for (int attempt = 0; attempt < 50 && ! noticeShown; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        noticeShown = findImage (window.grab(), notice).has_value();
    }
    EXPECT_TRUE (noticeShown) << "no notice 5 s after the JACK server stopped";

    // No status means the app had to be killed.
    const auto status = app.stop (SIGTERM, std::chrono::seconds (10));
    ASSERT_TRUE (status.has_value()) << "still running 10 s after SIGTERM\n" << home.appLog();
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0)
        << ChildProcess::describeStatus (*status) << "\n" << home.appLog();
}
} // namespace kr9test
