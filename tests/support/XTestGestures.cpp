/*
 * Gestures built on settlePointerAt. Each converts a point in component coordinates to screen
 * coordinates, moves the pointer there and lets things settle. Clicks then press and release
 * through XTest and sync, so JUCE has handled them before the call returns.
 */
#include "support/XTestGestures.h"

#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/XEventDelivery.h"
#include "support/XTestPointer.h"

namespace TestSupport
{
void settlePointerOver (XTestPointer& pointer, juce::Component& component, juce::Point<int> position)
{
    const auto at = component.localPointToGlobal (position);
    settlePointerAt (pointer, at.x, at.y);
}

void leftClickOn (XTestPointer& pointer, juce::Component& component, juce::Point<int> position)
{
    settlePointerOver (pointer, component, position);
    pointer.pressLeft();
    pointer.releaseLeft();
    syncWithXServer();
}

void rightClickOn (XTestPointer& pointer, juce::Component& component, juce::Point<int> position)
{
    settlePointerOver (pointer, component, position);
    pointer.pressRight();
    pointer.releaseRight();
    syncWithXServer();
}

bool clickPopupMenuItem (XTestPointer& pointer, const juce::String& text, int timeoutMilliseconds)
{
    // One message at a time: a menu that loses the race for the focus closes at its first timer.
    if (! dispatchUntil ([&] { return findPopupMenuItem (text) != nullptr; }, timeoutMilliseconds))
        return false;
    // This is non-null here, because dispatchUntil has just returned true for the same search.
    auto* item = findPopupMenuItem (text);
    settlePointerOver (pointer, *item, item->getLocalBounds().getCentre());
    // The item is looked up again after the pointer has settled: the menu may have closed
    // meanwhile, and then no press is made.
    if (findPopupMenuItem (text) == nullptr)
        return false;
    pointer.pressLeft();
    pointer.releaseLeft();
    syncWithXServer();
    return true;
}

bool settleKeyboardFocus (juce::Component& component, int timeoutMilliseconds)
{
    const auto settled = pumpMessagesUntil (
        [&] {
            auto* top = component.getTopLevelComponent();
            auto* peer = top != nullptr ? top->getPeer() : nullptr;
            return peer != nullptr && peer->isFocused() && juce::Component::getCurrentlyFocusedComponent() != nullptr;
        },
        timeoutMilliseconds);
    // After the wait, a sync and a pump hand over and handle whatever the server sent meanwhile;
    // the return value still reports only whether the focus settled in time.
    syncWithXServer();
    pumpMessages();
    return settled;
}
} // namespace TestSupport
