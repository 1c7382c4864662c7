#include "MessageLoop.h"

#include <juce_events/juce_events.h>

namespace kr9loop
{
void adoptMessageThread()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

// The framework's messages go to a hidden window of the message thread's,
// which the host's own message loop serves: pumping the thread's queue here
// would run the host's messages inside the plug-in's calls.
void dispatchPendingMessages() {}
} // namespace kr9loop
