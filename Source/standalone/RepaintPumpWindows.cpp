#include "RepaintPump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <windows.h>

namespace
{
// Wine's own export, which no Windows ntdll has: the documented way for a
// program to tell that it runs under Wine.
bool runningUnderWine()
{
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
}
} // namespace

struct RepaintPump::Timer : private juce::Timer
{
    Timer() { startTimerHz (60); }
    ~Timer() override { stopTimer(); }

    void timerCallback() override
    {
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                peer->performAnyPendingRepaintsNow();
    }
};

RepaintPump::RepaintPump()
{
    if (runningUnderWine())
        timer = std::make_unique<Timer>();
}

RepaintPump::~RepaintPump() = default;
