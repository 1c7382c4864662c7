#include "AppOnJackSuite.h"

#include <jack/jack.h>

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
    server.reset();
    serverLog.deleteFile();
}

void AppOnJackSuite::SetUp()
{
    ASSERT_TRUE (window.hasDisplay()) << "needs an X display (ctest runs this under tools/with-xvfb.sh)";
    ASSERT_TRUE (server->isReady()) << "jackd did not start:\n" << serverLog.loadFileAsString();
    window.movePointerAway();
}
} // namespace kr9test
