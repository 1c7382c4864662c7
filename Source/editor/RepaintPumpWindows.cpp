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

// One timer for every pump alive: it hands each of this copy of the
// framework's windows its held repaints.
class SharedRepaintTimer : private juce::Timer
{
public:
    SharedRepaintTimer() { startTimerHz (60); }
    ~SharedRepaintTimer() override { stopTimer(); }

private:
    void timerCallback() override
    {
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                peer->performAnyPendingRepaintsNow();
    }
};
} // namespace

struct RepaintPump::Timer
{
    juce::SharedResourcePointer<SharedRepaintTimer> shared;
};

RepaintPump::RepaintPump()
{
    static const bool underWine = runningUnderWine();
    if (underWine)
        timer = std::make_unique<Timer>();
}

RepaintPump::~RepaintPump() = default;
