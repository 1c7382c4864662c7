#pragma once

#include <juce_events/juce_events.h>

// The shared JUCE library is built without modal loops, so there is no
// runDispatchLoopUntil; this is the call that loop makes for each message
// (JUCE 8 moved it into its detail namespace).
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
namespace kr9test
{
using juce::detail::dispatchNextMessageOnSystemQueue;
}
#else
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
namespace kr9test
{
using juce::dispatchNextMessageOnSystemQueue;
}
#endif

namespace kr9test
{
// Dispatches pending messages (X events, timers, async calls) until the
// condition holds, so a plug-in's embedded window gets mapped, sized and
// painted. Bounded, so a window that never appears fails instead of hanging.
template <typename Condition>
bool pumpMessagesUntil (Condition condition, int maximumRounds = 200)
{
    for (int round = 0; round < maximumRounds && ! condition(); ++round)
        if (! dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
    return condition();
}
} // namespace kr9test
