#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own step of the dispatch loop (juce_events): dispatches what is pending and answers false
// when nothing was.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace TestSupport
{
/** Delivers every message already posted, and those they post in turn, then returns: a test
    waits exactly as long as the queue needs. Timers are not waited for (see runMessageLoopFor). */
inline void pumpMessages()
{
    // A message that always posts another would keep the queue busy for ever.
    for (int dispatched = 0; dispatched < 100000; ++dispatched)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            return;
}

/** Runs the message loop for the given time: for what arrives by timer. */
inline void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace TestSupport
