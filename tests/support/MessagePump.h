#pragma once

#include "support/XEventDelivery.h"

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
    waits exactly as long as the queue needs. Timers are not waited for (see runMessageLoopFor).
    X events that a round trip left in the client library's queue count as posted (see
    deliverQueuedXEvents). */
inline void pumpMessages()
{
    // A message that always posts another would keep the queue busy for ever.
    for (int dispatched = 0; dispatched < 100000; ++dispatched)
        if (! juce::dispatchNextMessageOnSystemQueue (true) && ! deliverQueuedXEvents())
            return;
}

/** Runs the message loop for the given time: for what arrives by timer. The loop turns in short
    slices, each followed by the X events left queued, which the loop itself would not see. */
inline void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds);
    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= end)
            break;
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) juce::jmin (end - now, (juce::uint32) 5));
        deliverQueuedXEvents();
    }
}

/** Runs the loop for the given time, then delivers what is still queued: for tests that wait
    on timers or on work another thread posts meanwhile. */
inline void pumpMessages (int milliseconds)
{
    runMessageLoopFor (milliseconds);
    pumpMessages();
}

/** JUCE's message loop alone, handing over no X event that waits in Xlib's queue (the pumps above
    do), until the condition holds or the time is up; returns the condition: for tests of what the
    product itself hands over. */
template <typename Condition>
bool runLoopAloneUntil (Condition&& done, int timeoutMilliseconds = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return done();
}

/** Runs the message loop until the condition holds or the time is up (what a timer delivers,
    such as the plug-in's sweeper); returns the condition. The default limit is for a loaded CI
    machine under a sanitizer: a wait ends as soon as its condition holds, so only a failing test
    takes that long. */
template <typename Condition>
bool pumpMessagesUntil (Condition&& done, int timeoutMilliseconds = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        runMessageLoopFor (5);
    return done();
}

/** Delivers posted messages one at a time until the condition holds right after one, or the time
    is up; returns the condition. For a state that a later message may undo within one turn of the
    loop: a popup menu in a test process whose windows have no focus closes at its first timer. */
template <typename Condition>
bool dispatchUntil (Condition&& done, int timeoutMilliseconds = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true) && ! deliverQueuedXEvents())
            juce::Thread::sleep (1);
    return done();
}
} // namespace TestSupport
