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
}

void AsyncNotification::setCallback (std::function<void()> newCallback)
{
    callback = std::move (newCallback);
}

void AsyncNotification::handleAsyncUpdate()
{
    if (callback)
        callback();
}
