#pragma once

#include "parameters/FlagSweeper.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** Runs a callback later on the message thread, once however many times it was triggered in
    between. Any thread may trigger it (juce::AsyncUpdater::triggerAsyncUpdate); a trigger while a
    call is pending is a single atomic compare-and-exchange. No call reaches a destroyed
    notification.

    Attached to a sweeper, trigger() posts only on the message thread: elsewhere it raises the
    notification's flag on the sweeper, which makes the call on its next tick (nothing is posted
    from the audio thread or a host thread). */
class AsyncNotification : public juce::AsyncUpdater,
                          private FlagSweeper::Client
{
public:
    AsyncNotification() = default;
    explicit AsyncNotification (std::function<void()> callbackToUse);
    ~AsyncNotification() override;

    /** Assigned once by the owner, after construction and before the first trigger. */
    void setCallback (std::function<void()> newCallback);

    /** Message thread, before the first trigger; the sweeper must outlive the notification. */
    void attachToSweeper (FlagSweeper& sweeperToUse);

    /** Any thread: the callback follows once on the message thread (see the class comment). */
    void trigger();
    /** Whether a call is waiting, posted or raised. */
    bool isPending() const noexcept { return isUpdatePending() || raised.load() != 0; }
    /** Drops a waiting call, posted or raised. */
    void cancel();

    void handleAsyncUpdate() override;

private:
    void sweep() override;

    std::function<void()> callback;
    FlagSweeper* sweeper = nullptr;
    int sweepNumber = -1;
    std::atomic<int> raised { 0 };

    JUCE_DECLARE_NON_COPYABLE (AsyncNotification)
};
