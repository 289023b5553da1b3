/*
 * Keeps the locked flag in an atomic int and announces each change of it through an async update,
 * whose callback on the message thread calls every listener's padlockChanged.
 */
#include "parameters/ParameterPadlock.h"

ParameterPadlock::~ParameterPadlock()
{
    cancelPendingUpdate();
}

void ParameterPadlock::setLocked (bool shouldBeLocked)
{
    const int flag = shouldBeLocked ? 1 : 0;
    // exchange returns the old flag, so only a real change such as 0 to 1 triggers an update;
    // setting the same flag again announces nothing.
    if (locked.exchange (flag) != flag)
        triggerAsyncUpdate();
}

void ParameterPadlock::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ParameterPadlock::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void ParameterPadlock::handleAsyncUpdate()
{
    // Last registered first; the position follows the list down when a listener leaves.
    for (int p = listeners.size();;)
    {
        --p;
        // With 3 listeners, p runs 2, 1, 0; if the call at 2 removes two of them, size becomes 1
        // and p is pulled down to 0.
        if (p >= listeners.size())
            p = listeners.size() - 1;
        if (p < 0)
            break;
        listeners.getUnchecked (p)->padlockChanged (this);
    }
}
