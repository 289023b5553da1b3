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

/** Runs the loop for the given time, then delivers what is still queued: for tests that wait
    on timers or on work another thread posts meanwhile. */
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    pumpMessages();
}

/** Runs the message loop until the condition holds or the time is up (what a timer delivers,
    such as the plug-in's sweeper); returns the condition. */
template <typename Condition>
bool pumpMessagesUntil (Condition&& done, int timeoutMilliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return done();
}

/** Runs the message loop for the given time: for what arrives by timer. */
inline void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace TestSupport
