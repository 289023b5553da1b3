/*
 * Tests AsyncNotification: any number of triggers, from any thread, collapse into one callback
 * that runs on the message thread only when messages are pumped. A trigger made inside the
 * callback schedules exactly one more call. Destroying or cancelling a pending notification, or
 * leaving it without a callback, gives no call.
 */
#include <gtest/gtest.h>

#include "content/AsyncNotification.h"
#include "support/MessagePump.h"

#include <thread>

TEST (AsyncNotification, ManyTriggersFromAnotherThreadGiveOneCallOnTheMessageThread)
{
    int calls = 0;
    bool onMessageThread = false;
    AsyncNotification notification ([&] {
        ++calls;
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    });

    // Stands in for the audio thread.
    std::thread audio ([&] {
        for (int i = 0; i < 10; ++i)
            notification.triggerAsyncUpdate();
    });
    // Joining first means all ten triggers are made before any pump, and calls is still 0 because
    // nothing runs until messages are pumped.
    audio.join();

    EXPECT_EQ (calls, 0);
    TestSupport::pumpMessages();
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (onMessageThread);

    // A second pump proves the ten triggers were merged into one call, not queued as ten.
    TestSupport::pumpMessages();
    EXPECT_EQ (calls, 1);
}

TEST (AsyncNotification, TriggerDuringTheCallbackCausesOneMoreCall)
{
    int calls = 0;
    AsyncNotification notification;
    notification.setCallback ([&] {
        if (++calls == 1)
        {
            // These two triggers merge into one further call, and that call does not retrigger
            // because calls is then 2.
            notification.triggerAsyncUpdate();
            notification.triggerAsyncUpdate();
        }
    });
    notification.triggerAsyncUpdate();
    // One pump is expected to deliver both the first call and the one triggered inside it.
    TestSupport::pumpMessages();
    EXPECT_EQ (calls, 2);
}

TEST (AsyncNotification, DestroyedWhilePendingNeverRuns)
{
    int calls = 0;
    {
        AsyncNotification notification ([&] { ++calls; });
        notification.triggerAsyncUpdate();
        EXPECT_TRUE (notification.isUpdatePending());
    }
    TestSupport::pumpMessages();
    EXPECT_EQ (calls, 0);
}

TEST (AsyncNotification, CancelledOrCallbacklessDoesNothing)
{
    int calls = 0;
    AsyncNotification notification ([&] { ++calls; });
    notification.triggerAsyncUpdate();
    notification.cancelPendingUpdate();
    TestSupport::pumpMessages();
    EXPECT_EQ (calls, 0);

    AsyncNotification empty;
    empty.triggerAsyncUpdate();
    TestSupport::pumpMessages(); // no callback set: the delivery must simply do nothing
    // Delivery without a callback still clears the pending flag.
    EXPECT_FALSE (empty.isUpdatePending());
}
