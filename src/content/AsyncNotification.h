#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Runs a callback later on the message thread, once however many times it was triggered in
    between. Any thread may trigger it (juce::AsyncUpdater::triggerAsyncUpdate); a trigger while a
    call is pending is a single atomic compare-and-exchange. No call reaches a destroyed
    notification. */
class AsyncNotification : public juce::AsyncUpdater
{
public:
    AsyncNotification() = default;
    explicit AsyncNotification (std::function<void()> callbackToUse);
    ~AsyncNotification() override;

    /** Assigned once by the owner, after construction and before the first trigger. */
    void setCallback (std::function<void()> newCallback);

    void handleAsyncUpdate() override;

private:
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (AsyncNotification)
};
