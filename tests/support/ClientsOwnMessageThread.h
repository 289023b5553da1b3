#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace TestSupport
{
/** JUCE's own message thread of a Linux plug-in client: a juce::Thread that is the message thread
    while it runs the work and then JUCE's dispatch loop, beside the host's threads, until
    stopped. The thread that stops it is the message thread again afterwards. */
class ClientsOwnMessageThread : private juce::Thread
{
public:
    explicit ClientsOwnMessageThread (std::function<void()> workToRun)
        : juce::Thread ("own message thread"),
          work (std::move (workToRun))
    {
        startThread();
    }

    ~ClientsOwnMessageThread() override { stop(); }

    void stop()
    {
        if (! isThreadRunning())
            return;
        signalThreadShouldExit();
        waitForThreadToExit (-1);
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        work();
        while (! threadShouldExit())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    std::function<void()> work;
};
} // namespace TestSupport
