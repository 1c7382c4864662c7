#include "MessageLoop.h"

#include <juce_events/juce_events.h>

// The call the framework's own dispatch loop makes for each message (JUCE 8
// moved it into its detail namespace).
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
using juce::detail::dispatchNextMessageOnSystemQueue;
#else
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
using juce::dispatchNextMessageOnSystemQueue;
#endif

namespace kr9loop
{
void adoptMessageThread()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void dispatchPendingMessages()
{
    // Bounded: a message that posts another must not keep the host's
    // main thread here for ever.
    for (int round = 0; round < 256; ++round)
        if (! dispatchNextMessageOnSystemQueue (true))
            return;
}
} // namespace kr9loop
