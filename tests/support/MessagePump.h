#pragma once

#include <juce_events/juce_events.h>

namespace TestSupport
{
/** Runs the message loop for a short while so posted asynchronous updates get delivered. */
inline void pumpMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace TestSupport
