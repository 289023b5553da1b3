#include "content/AsyncNotification.h"

AsyncNotification::AsyncNotification (std::function<void()> callbackToUse)
    : callback (std::move (callbackToUse))
{
}

AsyncNotification::~AsyncNotification()
{
    // The callback may capture its owner, which is being torn down: drop it before the pending call.
    callback = nullptr;
    cancelPendingUpdate();
    if (sweeper != nullptr)
        sweeper->remove (sweepNumber);
}

void AsyncNotification::attachToSweeper (FlagSweeper& sweeperToUse)
{
    if (sweeper != nullptr)
        return;
    sweepNumber = sweeperToUse.add (*this);
    if (sweepNumber >= 0)
        sweeper = &sweeperToUse;
}

void AsyncNotification::trigger()
{
    if (sweeper == nullptr || FlagSweeper::isMessageThread())
    {
        triggerAsyncUpdate();
        return;
    }
    raised.store (1);
    sweeper->raise (sweepNumber);
}

void AsyncNotification::cancel()
{
    cancelPendingUpdate();
    raised.store (0);
}

void AsyncNotification::sweep()
{
    if (raised.exchange (0) != 0)
        handleAsyncUpdate();
}

void AsyncNotification::setCallback (std::function<void()> newCallback)
{
    callback = std::move (newCallback);
}

void AsyncNotification::handleAsyncUpdate()
{
    // A call posted and one raised before it ran are one call.
    raised.store (0);
    cancelPendingUpdate();
    if (callback)
        callback();
}
